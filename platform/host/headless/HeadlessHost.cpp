/*
 * Keeps a display image, an input queue and a sound recording, all driven by base::Clock().
 * Present copies the dirty part of a surface into the display. Scheduled events move to the
 * waiting queue once their time has come, and PollInput takes them from there one at a time.
 * WaitForInput looks for waiting input or a wake, runs the idle hook, and only then moves the
 * clock on. Polling and waiting also render the sound due so far, so the recording keeps up with
 * the clock.
 */
#include "platform/host/headless/HeadlessHost.h"

#include <algorithm>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/base/ScopeExit.h"
#include "platform/host/SurfaceConvert.h"

namespace host {

namespace {
std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }
}  // namespace

HeadlessHost::HeadlessHost(ScreenSpec spec, std::optional<base::COLORREF> desktopColor)
    : spec_(spec), desktopColor_(desktopColor) {
    if (spec.width < 1 || spec.height < 1) throw base::Exception("invalid screen size " + SizeText(spec.width, spec.height));
    if (static_cast<std::size_t>(spec.storage) >= std::size_t(base::kPixelFormatCount))
        throw base::Exception("invalid screen pixel format");
    display_ = RgbImage(spec.width, spec.height);
}

void HeadlessHost::Present(const SurfaceView& surface, const base::RECT& dirty) {
    // Both checks come before any record is made, so a refused surface is not counted.
    CheckSurface(surface);
    if (surface.width != spec_.width || surface.height != spec_.height || surface.format != spec_.storage)
        throw base::Exception("presented surface of " + SizeText(surface.width, surface.height) +
                              " does not match the screen of " + SizeText(spec_.width, spec_.height) +
                              " or its format");
    ++presentCount_;
    presentedRects_.push_back(dirty);
    if (refreshNs_ > 0) {
        // Rounds up to the next multiple, strictly after now: with a period of 10, a present at 25
        // returns at 30, and one at 30 returns at 40.
        auto& clock = base::Clock();
        clock.SleepUntil((clock.NowNs() / refreshNs_ + 1) * refreshNs_);
    }
    if (!recordPixels_) return;
    const bool recolour = base::IsIndexed(surface.format) && shownColors_.Update(surface.colors);
    const base::RECT r = recolour ? base::RECT{0, 0, surface.width, surface.height} : ClipToSurface(surface, dirty);
    // The destination pointer is the display's pixel (r.left, r.top), as ConvertRect expects.
    if (!base::IsRectEmpty(r))
        ConvertRect(surface, r, display_.pixels.data() + std::ptrdiff_t(r.top) * display_.width + r.left, display_.width);
    // A frame is kept even when the dirty rectangle was empty, so frames match presents one to one
    // while both switches are on.
    if (keepFrames_) frames_.push_back(display_);
}

void HeadlessHost::ReleaseDue(std::int64_t now) {
    // upper_bound takes in events due exactly at now. The multimap keeps equal times in insertion
    // order, so they are queued in the order given.
    auto end = scheduled_.upper_bound(now);
    for (auto it = scheduled_.begin(); it != end; ++it) waiting_.push_back(it->second);
    scheduled_.erase(scheduled_.begin(), end);
}

std::optional<InputEvent> HeadlessHost::PollInput() {
    RenderAudio();
    if (!scheduled_.empty()) ReleaseDue(base::Clock().NowNs());
    if (waiting_.empty()) return std::nullopt;
    InputEvent e = waiting_.front();
    waiting_.pop_front();
    return e;
}

bool HeadlessHost::WaitForInput(std::int64_t deadlineNs) {
    auto& clock = base::Clock();
    if (!scheduled_.empty()) ReleaseDue(clock.NowNs());
    if (!waiting_.empty()) return true;
    RenderAudio();
    // The exchange consumes the wake, so one Wake ends one wait; several before it count as one.
    if (woken_.exchange(false)) return true;

    // A hook that waits itself (a nested modal loop) must not re-enter itself.
    if (idleHook_ && !inIdleHook_) {
        inIdleHook_ = true;
        ++idleCalls_;
        {
            // Clears the flag even when the hook throws; otherwise the hook would never run again.
            const base::ScopeExit done([this] { inIdleHook_ = false; });
            idleHook_();
        }
        // Looks again because the hook may have injected input or called Wake, and the clock must
        // not move then.
        if (!waiting_.empty() || woken_.exchange(false)) return true;
    }

    const std::int64_t next = scheduled_.empty() ? base::kNoDeadline : scheduled_.begin()->first;
    // The earlier of the two ends the wait; it can be kNoDeadline only when there is neither a
    // deadline nor a scheduled event.
    const std::int64_t until = std::min(deadlineNs, next);
    if (until == base::kNoDeadline) return false;
    // A simulated clock jumps; the real one sleeps. Either way the clock has reached `until`.
    clock.SleepUntil(until);
    // Taking the later time releases an event due at until even if the clock reads slightly less.
    if (!scheduled_.empty()) ReleaseDue(std::max(until, clock.NowNs()));
    RenderAudio();
    return true;
}

void HeadlessHost::Wake() { woken_.store(true); }

void HeadlessHost::SetAudioDevice(std::optional<AudioFormat> format) {
    // RenderAudio reads audioDevice_ unchecked once started, and the whole recording is in one
    // format, so neither may change after the first open.
    if (audioStarted_) throw base::Exception("the sound output's format is fixed once it was opened");
    if (format && (format->rate < 1 || format->channels < 1)) throw base::Exception("invalid sound output format");
    audioDevice_ = format;
}

AudioFormat HeadlessHost::OpenAudio(AudioSource& source) {
    if (!audioDevice_) throw AudioError(AudioError::Kind::NoDevice, "there is no sound output device");
    if (audioBusy_) throw AudioError(AudioError::Kind::Busy, "the sound output device is in use");
    if (audioSource_) throw base::Exception("the sound output is already open");
    if (!audioStarted_) {
        audioStarted_ = true;
        audioStartNs_ = base::Clock().NowNs();
    } else {
        // Must run before the source is set, or the new source would be asked for the frames of
        // the closed time.
        RenderAudio();  // the silence while it was closed
    }
    audioSource_ = &source;
    return *audioDevice_;
}

void HeadlessHost::CloseAudio() { audioSource_ = nullptr; }

void HeadlessHost::RenderAudio() {
    if (!audioStarted_) return;
    // Due frames count from the first open, not from the last call. For 1.5 s at 48000 the two
    // parts below give 48000 + 24000 = 72000.
    const std::int64_t elapsed = std::max<std::int64_t>(0, base::Clock().NowNs() - audioStartNs_);
    const std::int64_t rate = audioDevice_->rate;
    // Split so that a long run cannot overflow the product.
    const std::int64_t due = elapsed / 1'000'000'000 * rate + elapsed % 1'000'000'000 * rate / 1'000'000'000;
    const auto channels = std::size_t(audioDevice_->channels);
    constexpr std::int64_t kBlock = 4096;
    while (audioFrames_ < due) {
        // Bounds the scratch buffer: 10000 frames due are rendered as 4096, 4096 and 1808.
        const auto frames = std::size_t(std::min(kBlock, due - audioFrames_));
        // Zeroes the block first, which is the silence recorded when no source is open.
        scratch_.assign(frames * channels, 0);
        if (audioSource_) audioSource_->Render(scratch_, false);
        if (recordAudio_) audio_.insert(audio_.end(), scratch_.begin(), scratch_.end());
        audioFrames_ += std::int64_t(frames);
    }
}

void HeadlessHost::Inject(const InputEvent& event) { waiting_.push_back(event); }

void HeadlessHost::InjectKey(int virtualKey, Modifiers m) {
    Inject(KeyDownEvent(virtualKey, m));
    Inject(KeyUpEvent(virtualKey, m));
}

void HeadlessHost::Schedule(std::int64_t atNs, const InputEvent& event) { scheduled_.emplace(atNs, event); }

void HeadlessHost::SetCursorVisible(bool visible) {
    cursorVisible_ = visible;
    cursorHistory_.push_back(visible);
}

void HeadlessHost::SetKeepFrames(bool keep) {
    // Switching either way drops the frames kept so far.
    keepFrames_ = keep;
    frames_.clear();
}

void HeadlessHost::ClearPresents() {
    presentCount_ = 0;
    presentedRects_.clear();
    frames_.clear();
}

}  // namespace host
