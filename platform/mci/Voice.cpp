#include "platform/mci/Voice.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace mci {

Voice::Voice(int channels, std::size_t capacityFrames, std::function<void()> onEnd)
    : channels_(channels), capacity_(capacityFrames), onEnd_(std::move(onEnd)),
      ring_(capacityFrames * std::size_t(channels)) {
    assert(channels > 0 && capacityFrames > 0);
}

bool Voice::Write(const std::int16_t* samples, std::size_t frames) {
    const auto ch = std::size_t(channels_);
    std::unique_lock lock(mutex_);
    while (frames > 0) {
        // Waiting for a quarter of the queue, not a frame, saves a thread switch per frame read.
        const std::size_t room = std::min(frames, std::max<std::size_t>(capacity_ / 4, 1));
        changed_.wait(lock, [&] { return cancelled_ || capacity_ - count_ >= room; });
        if (cancelled_) return false;
        const std::size_t tail = (head_ + count_) % capacity_;
        const std::size_t n = std::min({frames, capacity_ - count_, capacity_ - tail});
        std::memcpy(&ring_[tail * ch], samples, n * ch * sizeof(std::int16_t));
        count_ += n;
        samples += n * ch;
        frames -= n;
        changed_.notify_all();
    }
    return true;
}

void Voice::EndOfStream() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    drained_.store(count_ == 0);
    changed_.notify_all();
}

void Voice::Cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

void Voice::Reset() {
    const std::lock_guard lock(mutex_);
    head_ = count_ = 0;
    ended_ = cancelled_ = false;
    drained_.store(false);
    playing_.store(false);
    played_.store(0);
}

std::size_t Voice::Read(std::int16_t* out, std::size_t frames, bool wait) {
    const auto ch = std::size_t(channels_);
    std::unique_lock lock(mutex_);
    std::size_t done = 0;
    while (done < frames) {
        // A waiting reader waits for all it still needs (up to half the queue), not for each
        // piece the writer adds. Half for the reader and a quarter for the writer can never both
        // be waited for at once.
        const std::size_t need = std::min(frames - done, std::max<std::size_t>(capacity_ / 2, 1));
        if (wait) changed_.wait(lock, [&] { return count_ >= need || ended_ || cancelled_; });
        if (count_ == 0) break;
        const std::size_t n = std::min({frames - done, count_, capacity_ - head_});
        std::memcpy(out + done * ch, &ring_[head_ * ch], n * ch * sizeof(std::int16_t));
        head_ = (head_ + n) % capacity_;
        count_ -= n;
        done += n;
        changed_.notify_all();
    }
    drained_.store(ended_ && count_ == 0);
    return done;
}

std::size_t Voice::QueuedFrames() const {
    const std::lock_guard lock(mutex_);
    return count_;
}

void Voice::Finish() {
    if (playing_.exchange(false) && onEnd_) onEnd_();
}

}  // namespace mci
