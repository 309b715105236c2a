#pragma once
// One sound the mixer plays: PCM already in the output's format, handed from a device's feeder
// thread to the audio thread through a bounded queue.
//
// The feeder writes (waiting while the queue is full) and finally marks the end of the stream;
// the mixer reads what has come, and (for a recording host) may wait for what is on its way.
// Cancel wakes and refuses a waiting writer, so a feeder can always be stopped. A voice sounds
// only while Playing; when the mixer finds it drained (the stream ended and everything was read)
// it stops it and runs the end handler once, on the audio thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace mci {

class Voice {
public:
    // capacityFrames > 0; onEnd runs on the audio thread and must not block.
    Voice(int channels, std::size_t capacityFrames, std::function<void()> onEnd);
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    int Channels() const { return channels_; }

    // Feeder side. False when the voice was cancelled before everything was queued.
    bool Write(const std::int16_t* samples, std::size_t frames);
    void EndOfStream();
    void Cancel();
    // Empties the queue and starts a new stream (no end, not cancelled, nothing played).
    // Only while no feeder writes and the mixer does not hold the voice.
    void Reset();

    // Mixer side: up to `frames` frames into out; with wait, returns short only at the end of
    // the stream or on Cancel.
    std::size_t Read(std::int16_t* out, std::size_t frames, bool wait);
    // The stream ended and everything was read. Any thread, without the queue's lock, so that a
    // status question of the GUI thread never waits for the feeder or the audio thread.
    bool Drained() const { return drained_.load(); }
    // Stops the voice and runs the end handler, if it was playing.
    void Finish();

    // Any thread.
    bool Playing() const { return playing_.load(); }
    void SetPlaying(bool playing) { playing_.store(playing); }
    std::int64_t FramesPlayed() const { return played_.load(); }
    void AddPlayed(std::int64_t frames) { played_.fetch_add(frames); }
    std::size_t QueuedFrames() const;

private:
    const int channels_;
    const std::size_t capacity_;  // frames
    const std::function<void()> onEnd_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int16_t> ring_;
    std::size_t head_ = 0;   // frame read next
    std::size_t count_ = 0;  // frames queued
    bool ended_ = false;
    bool cancelled_ = false;

    std::atomic<bool> drained_{false};  // ended_ && count_ == 0, kept under the lock
    std::atomic<bool> playing_{false};
    std::atomic<std::int64_t> played_{0};
};

}  // namespace mci
