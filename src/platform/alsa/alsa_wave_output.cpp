#include "platform/alsa/alsa_wave_output.h"

#include "platform/alsa/alsa_hardware_setup.h"
#include "platform/alsa/alsa_playback_open.h"
#include "platform/alsa/quiet_alsa.h"

#include <QSocketNotifier>
#include <QTimer>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace tonkel {
namespace {

using namespace std::chrono_literals;

std::string alsaError(int error) { return snd_strerror(error); }

// A suspended device may take seconds to come back; ask again at this pace
// rather than block the GUI thread in a resume loop.
constexpr auto SuspendRetry = 100ms;
// A device waiting to be started, with frames still to be written, is
// asked again for room at this pace.
constexpr auto RoomRetry = 5ms;
// A device whose play position has not moved for this long is asked ever
// more rarely, up to the last figure.
constexpr auto StallAfter = 50ms;
constexpr auto LongestStall = 500ms;
// A device that keeps running dry without playing a frame for this long
// is gone (a sound server that ended, say), however well it restarts.
constexpr auto DeadAfter = 2s;

} // namespace

AlsaWaveOutput::AlsaWaveOutput(std::string pcmName, PauseBy pauseBy)
    : pcmName_(std::move(pcmName)), pauseBy_(pauseBy), context_(std::make_unique<QObject>())
{
    wake_ = new QTimer(context_.get());
    wake_->setSingleShot(true);
    wake_->setTimerType(Qt::PreciseTimer);
    QObject::connect(wake_, &QTimer::timeout, context_.get(), [this] { onWake(); });
}

AlsaWaveOutput::~AlsaWaveOutput()
{
    closePcm();
    if (swParams_)
        snd_pcm_sw_params_free(swParams_);
}

bool AlsaWaveOutput::openDevice(const WaveFormat& format, std::string& error)
{
    closePcm();
    resetStream();
    if (format.frameRate <= 0 || format.framesPerBuffer <= 0) {
        error = alsaError(-EINVAL);
        return false;
    }
    // The caller shows the reason; the library's own lines would be a log.
    const QuietAlsa quiet;
    int err = openAlsaPlayback(pcm_, pcmName_);
    if (err < 0) {
        error = alsaError(err);
        return false;
    }
    err = configure();
    if (err < 0) {
        error = alsaError(err);
        closePcm();
        return false;
    }
    watchPollDescriptors();
    return true;
}

void AlsaWaveOutput::resetStream()
{
    queue_.clear();
    finished_.clear();
    history_.clear();
    replay_.clear();
    replayed_ = 0;
    headPos_ = written_ = played_ = 0;
    playedAt_ = movedAt_ = heardAt_ = startedAt_ = now();
    movedSinceStart_ = false;
    state_ = State::Filling;
    suspended_ = idleWake_ = pumpPosted_ = false;
    stall_ = 0ms;
}

int AlsaWaveOutput::configure()
{
    // Requests only: whatever the device takes, the program still gets
    // buffers of its own size.
    const auto period = static_cast<snd_pcm_uframes_t>(format().framesPerBuffer);
    AlsaStreamSizes taken;
    int err = setUpAlsaHardware(pcm_, {static_cast<unsigned>(format().frameRate), period, period * BufferCount}, taken);
    if (err < 0)
        return err;
    period_ = taken.periodFrames;
    ring_ = taken.bufferFrames;
    canPause_ = pauseBy_ == PauseBy::Device && taken.canPause;

    if (!swParams_ && (err = snd_pcm_sw_params_malloc(&swParams_)) < 0)
        return err;
    if ((err = snd_pcm_sw_params_current(pcm_, swParams_)) < 0)
        return err;
    snd_pcm_uframes_t boundary = 0;
    snd_pcm_sw_params_get_boundary(swParams_, &boundary);
    // The component starts the device itself, once every buffer is in.
    if ((err = snd_pcm_sw_params_set_start_threshold(pcm_, swParams_, boundary)) < 0)
        return err;
    if ((err = snd_pcm_sw_params_set_avail_min(pcm_, swParams_, period_)) < 0)
        return err;
    if ((err = snd_pcm_sw_params(pcm_, swParams_)) < 0)
        return err;
    availMin_ = period_;
    return 0;
}

void AlsaWaveOutput::watchPollDescriptors()
{
    const int count = snd_pcm_poll_descriptors_count(pcm_);
    pollFds_.assign(static_cast<std::size_t>(std::max(count, 0)), pollfd{});
    if (count > 0)
        snd_pcm_poll_descriptors(pcm_, pollFds_.data(), static_cast<unsigned>(count));
    for (const pollfd& fd : pollFds_) {
        const auto watch = [&](QSocketNotifier::Type type) {
            auto* notifier = new QSocketNotifier(fd.fd, type, context_.get());
            notifier->setEnabled(false);
            QObject::connect(notifier, &QSocketNotifier::activated, context_.get(),
                             [this] { onPollEvent(); });
            notifiers_.push_back(notifier);
        };
        if (fd.events & POLLIN)
            watch(QSocketNotifier::Read);
        if (fd.events & POLLOUT)
            watch(QSocketNotifier::Write);
    }
}

void AlsaWaveOutput::closePcm()
{
    // This may run inside a notifier's own signal, so they go later.
    for (QSocketNotifier* notifier : notifiers_) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    notifiers_.clear();
    pollFds_.clear();
    wake_->stop();
    if (pcm_) {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
}

void AlsaWaveOutput::closeDevice()
{
    closePcm();
    queue_.clear();
    finished_.clear();
    state_ = State::Filling;
}

bool AlsaWaveOutput::queueBuffer(int index, const std::int16_t* samples, int count, std::string&)
{
    queue_.push_back({index, reinterpret_cast<const std::uint8_t*>(samples), count});
    // Inside pump the outer call writes it; before the start the start does.
    if (streaming() && !pumping_)
        pump(false);
    return true;
}

void AlsaWaveOutput::startDevice(bool)
{
    state_ = State::Prepared;
    pump(false);
}

void AlsaWaveOutput::scheduleRefill() { postPump(); }

void AlsaWaveOutput::pauseDevice(bool paused)
{
    if (!pcm_)
        return;
    if (paused)
        pauseStream();
    else
        resumeStream();
}

void AlsaWaveOutput::pauseStream()
{
    if (!started())
        return;
    // What has been played so far is known before the device stops.
    const Reading reading = readPlayPosition();
    if (reading.delayRead)
        notePlayed(reading.played, reading.at);
    if (reading.error == -EPIPE) {
        // It ran dry before the pause: recovered as anywhere else, it holds
        // nothing and the resume writes on from where it stopped, without
        // the margin below, which would play a period of it twice.
        recover(reading.error);
        scheduleWakeup();
        return;
    }
    retireUpTo(played_);
    if (!(canPause_ && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && snd_pcm_pause(pcm_, 1) == 0)) {
        // The device can only drop what it holds, and a sound server's
        // delay is an estimate that runs ahead of its mixer when that is
        // late. So the resume writes again from a period before the
        // position read, out of the copy of what was last written: a frame
        // may be heard twice, none is lost while the server lags by less.
        snd_pcm_drop(pcm_);
        const std::int64_t from = std::max<std::int64_t>(played_ - static_cast<std::int64_t>(period_), 0);
        // Prepared only at resume: a stream prepared now would count the
        // pause as time played on some devices and skip what is written.
        restartFrom(from);
    }
    scheduleWakeup();
}

void AlsaWaveOutput::resumeStream()
{
    idleWake_ = false;
    // The position stood still while paused; a device that fails to
    // resume must not count the pause as time it ran dry.
    playedAt_ = movedAt_ = heardAt_ = startedAt_ = now();
    movedSinceStart_ = false;
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_PAUSED) {
        const int err = snd_pcm_pause(pcm_, 0);
        if (err < 0 && !recover(err))
            return;
    }
    // The queued sound goes on at once; buffers that finished meanwhile
    // are handed back from the event loop.
    resumeWriting();
    postPump();
    scheduleWakeup();
}

int AlsaWaveOutput::pollEvents(unsigned short& revents)
{
    // Qt tells only that a descriptor is ready; ask for the real flags and
    // let ALSA translate them for the stream.
    for (pollfd& fd : pollFds_)
        fd.revents = 0;
    ::poll(pollFds_.data(), pollFds_.size(), 0);
    revents = 0;
    return snd_pcm_poll_descriptors_revents(pcm_, pollFds_.data(),
                                            static_cast<unsigned>(pollFds_.size()), &revents);
}

void AlsaWaveOutput::onPollEvent()
{
    if (!pcm_)
        return;
    unsigned short revents = 0;
    const int err = pollEvents(revents);
    if (err < 0) {
        if (recover(err))
            pump(true);
        return;
    }
    const std::int64_t writtenBefore = everWritten_;
    if (revents & (POLLOUT | POLLERR))
        pump(true);
    // Some plugins keep their descriptor ready while there is no room yet;
    // leave it to the timer until then.
    idleWake_ = pcm_ && everWritten_ == writtenBefore && !(revents & POLLERR);
    scheduleWakeup();
}

void AlsaWaveOutput::onWake()
{
    idleWake_ = false;
    pump(true);
}

void AlsaWaveOutput::postPump()
{
    if (pumpPosted_ || !pcm_)
        return;
    pumpPosted_ = true;
    QTimer::singleShot(0, context_.get(), [this] {
        if (pumpPosted_)
            pump(true);
    });
}

void AlsaWaveOutput::pump(bool readPosition)
{
    if (pumping_ || !pcm_)
        return;
    pumping_ = true;
    pumpPosted_ = false;
    const bool playing = streaming() && !isPaused();
    bool ok = true;
    if (readPosition && playing && started())
        ok = updatePlayPosition();
    if (ok && playing)
        refillWaiting();
    if (ok)
        deliverFinished();
    if (pcm_ && streaming() && !isPaused() && ok)
        ok = prepare() && writeQueued() && startIfIdle();
    pumping_ = false;
    scheduleWakeup();
}

void AlsaWaveOutput::resumeWriting()
{
    if (pumping_)
        return;
    pumping_ = true;
    if (streaming())
        prepare() && writeQueued() && startIfIdle();
    pumping_ = false;
}

bool AlsaWaveOutput::updatePlayPosition()
{
    // Some plugins tell a lost server only through their descriptors.
    unsigned short revents = 0;
    const int pollError = pollEvents(revents);
    if (pollError < 0)
        return recover(pollError);
    const Reading reading = readPlayPosition();
    if (reading.delayRead)
        notePlayed(reading.played, reading.at);
    if (reading.error < 0)
        return recover(reading.error);
    retireUpTo(played_);
    return true;
}

AlsaWaveOutput::Reading AlsaWaveOutput::readPlayPosition()
{
    // The delay counts every frame written and not yet played, in the
    // device and in a sound server behind it. It is read before avail,
    // which brings the device's pointer up to date and may find an
    // underrun: then the reading just made tells what was heard.
    snd_pcm_sframes_t delay = 0;
    const int delayError = snd_pcm_delay(pcm_, &delay);
    Reading reading{played_, delayError == 0, now(), delayError};
    if (reading.delayRead)
        reading.played = std::clamp<std::int64_t>(written_ - delay, played_, written_);
    const snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail < 0)
        reading.error = static_cast<int>(avail);
    return reading;
}

void AlsaWaveOutput::notePlayed(std::int64_t played, Clock::time_point at)
{
    if (played > played_) {
        movedAt_ = heardAt_ = at;
        movedSinceStart_ = true;
    }
    played_ = played;
    playedAt_ = at;
}

void AlsaWaveOutput::retireUpTo(std::int64_t played)
{
    while (!queue_.empty()) {
        const Queued& head = queue_.front();
        if (head.written < head.frames || headPos_ + head.frames > played)
            break;
        headPos_ += head.frames;
        finished_.push_back(head.index);
        queue_.pop_front();
    }
}

void AlsaWaveOutput::deliverFinished()
{
    // Only those finished so far; a refill of zero length finishes at once
    // and waits for the next round.
    std::size_t count = finished_.size();
    while (count-- > 0 && pcm_ && !finished_.empty()) {
        const int index = finished_.front();
        finished_.pop_front();
        bufferDone(index);
    }
}

bool AlsaWaveOutput::write(const std::uint8_t* data, std::int64_t frames, std::int64_t& done)
{
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0)
        return recover(static_cast<int>(avail));
    if (avail == 0)
        return true;
    const auto count = std::min<std::int64_t>(avail, frames);
    const snd_pcm_sframes_t wrote = snd_pcm_writei(pcm_, data, static_cast<snd_pcm_uframes_t>(count));
    if (wrote == -EAGAIN)
        return true;
    if (wrote < 0)
        return recover(static_cast<int>(wrote));
    done = wrote;
    written_ += wrote;
    everWritten_ += wrote;
    // A copy of what was written lately (the ring and a period before it,
    // and more), to write again after a drop.
    history_.insert(history_.end(), data, data + wrote * frameBytes_);
    const auto keep = 2 * static_cast<std::size_t>(ring_ + period_) * static_cast<std::size_t>(frameBytes_);
    if (history_.size() > keep)
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(history_.size() - keep));
    return true;
}

bool AlsaWaveOutput::writeQueued()
{
    while (replayed_ < static_cast<std::int64_t>(replay_.size()) / frameBytes_) {
        std::int64_t done = 0;
        const std::int64_t frames = static_cast<std::int64_t>(replay_.size()) / frameBytes_ - replayed_;
        if (!write(replay_.data() + replayed_ * frameBytes_, frames, done))
            return false;
        if (done == 0)
            return true;
        replayed_ += done;
    }
    for (Queued& buffer : queue_) {
        while (buffer.written < buffer.frames) {
            std::int64_t done = 0;
            if (!write(buffer.data + buffer.written * frameBytes_, buffer.frames - buffer.written, done))
                return false;
            if (done == 0)
                return true;
            buffer.written += done;
        }
    }
    return true;
}

bool AlsaWaveOutput::startIfIdle()
{
    if (started() || written_ == played_)
        return true;
    const int err = snd_pcm_start(pcm_);
    if (err < 0)
        return recover(err);
    state_ = State::Running;
    movedSinceStart_ = false;
    playedAt_ = movedAt_ = startedAt_ = now();
    return true;
}

bool AlsaWaveOutput::recover(int error)
{
    if (error == -EAGAIN)
        return true;
    if (error == -EPIPE) {
        // Ran dry: the gap is not part of the stream; it goes on from the
        // next frame not heard.
        ++underruns_;
        if (now() - heardAt_ > DeadAfter) {
            fail(error);
            return false;
        }
        const std::int64_t played = playedWhenDry();
        retireUpTo(played);
        restartFrom(played);
        return true;
    }
    if (error == -ESTRPIPE) {
        const int err = snd_pcm_resume(pcm_);
        suspended_ = err == -EAGAIN;
        if (err == 0)
            return true;
        if (suspended_)
            return false;
        // The device cannot take up where it was: start it afresh with
        // what had not yet been heard.
        ++underruns_;
        retireUpTo(played_);
        restartFrom(played_);
        return true;
    }
    fail(error);
    return false;
}

std::int64_t AlsaWaveOutput::playedWhenDry() const
{
    // Everything written has been heard once the position was seen to
    // move since the start or resume. Before that, the time tells: PipeWire's
    // plugin may say it ran dry right after a resume, having played
    // nothing, and what it holds must go out again; a device that says so
    // after what it held has had time to play (a server takes up to a
    // period ahead), while nobody read its position, played it all, and
    // writing it again would play it twice.
    if (movedSinceStart_)
        return written_;
    const std::chrono::nanoseconds held{std::max<std::int64_t>(0, written_ - played_ - static_cast<std::int64_t>(period_)) *
                                        1'000'000'000 / format().frameRate};
    return now() - startedAt_ >= held ? written_ : played_;
}

void AlsaWaveOutput::restartFrom(std::int64_t played)
{
    // Frames after `played` count as not yet written, so they go out again;
    // those before the queue's head come from the copy of what was written,
    // followed by what was still to be written again from an earlier
    // restart. That copy then ends with the written part of the queue;
    // before it, where the head begins.
    const auto replayLeft = replay_.begin() +
                            static_cast<std::ptrdiff_t>(std::min(replay_.size(), static_cast<std::size_t>(replayed_ * frameBytes_)));
    history_.insert(history_.end(), replayLeft, replay_.end());
    std::int64_t afterHead = 0;
    for (const Queued& buffer : queue_)
        afterHead += buffer.written;
    const std::int64_t historyFrames = static_cast<std::int64_t>(history_.size()) / frameBytes_;
    const std::int64_t upToHead = std::max<std::int64_t>(0, historyFrames - afterHead);
    const std::int64_t replayFrames = std::clamp<std::int64_t>(headPos_ - played, 0, upToHead);
    if (played < headPos_)
        played = headPos_ - replayFrames;
    const std::int64_t kept = std::clamp<std::int64_t>(upToHead - (headPos_ - played), 0, historyFrames);
    replay_.assign(history_.begin() + static_cast<std::ptrdiff_t>((upToHead - replayFrames) * frameBytes_),
                   history_.begin() + static_cast<std::ptrdiff_t>(upToHead * frameBytes_));
    replayed_ = 0;
    history_.resize(static_cast<std::size_t>(kept * frameBytes_));

    std::int64_t position = headPos_;
    for (Queued& buffer : queue_) {
        buffer.written = std::clamp<std::int64_t>(played - position, 0, buffer.frames);
        position += buffer.frames;
    }
    // A new device epoch: positions count from the prepare on.
    headPos_ -= played;
    written_ = 0;
    played_ = 0;
    // Prepared only right before the next write: a sound server may start
    // the stream it makes at the prepare and play on without the frames
    // not yet there (PulseAudio after an underrun drops them), so nothing
    // (a fill call, a pause) comes in between.
    state_ = State::Dropped;
}

bool AlsaWaveOutput::prepare()
{
    if (state_ != State::Dropped)
        return true;
    const int err = snd_pcm_prepare(pcm_);
    if (err < 0) {
        fail(err);
        return false;
    }
    state_ = State::Prepared;
    return true;
}
void AlsaWaveOutput::fail(int error) { streamFailed(alsaError(error)); }

bool AlsaWaveOutput::waitingForRoom() const
{
    return std::any_of(queue_.begin(), queue_.end(),
                       [](const Queued& buffer) { return buffer.written < buffer.frames; });
}

void AlsaWaveOutput::scheduleWakeup()
{
    if (!pcm_)
        return;
    if (!finished_.empty())
        postPump();
    const bool running = streaming() && !isPaused() && !suspended_;
    const bool needRoom = running && waitingForRoom();
    for (QSocketNotifier* notifier : notifiers_)
        notifier->setEnabled(needRoom && !idleWake_);
    if (needRoom) {
        const auto unwritten = std::find_if(queue_.begin(), queue_.end(), [](const Queued& buffer) {
            return buffer.written < buffer.frames;
        });
        setAvailMin(std::min(period_, static_cast<unsigned long>(unwritten->frames - unwritten->written)));
    }
    if (suspended_) {
        wake_->start(SuspendRetry);
        return;
    }
    if (needRoom && !started()) {
        // A device not started has no play position to wake on, and its
        // descriptor may never say ready: one dropped after it ran dry
        // while being written to waits for its prepare, a plugin with no
        // room after its prepare may keep it ready and rest the notifiers.
        // Ask again soon, or the stream waits forever.
        wake_->start(RoomRetry);
        return;
    }
    if (!running || !started() || queue_.empty()) {
        wake_->stop();
        return;
    }
    // Wake when the head should have been played, going by the last
    // reading of the position and the time since.
    const auto at = now();
    const std::int64_t headEnd = headPos_ + queue_.front().frames;
    const std::chrono::nanoseconds ahead{std::max<std::int64_t>(0, headEnd - played_) * 1'000'000'000 /
                                         format().frameRate};
    const auto due = std::chrono::ceil<std::chrono::milliseconds>(ahead - (at - playedAt_));
    if (at - movedAt_ > StallAfter)
        stall_ = std::clamp(stall_ * 2, 1ms, std::chrono::milliseconds(LongestStall));
    else
        stall_ = 0ms;
    wake_->start(std::clamp(due, 1ms, std::chrono::milliseconds(60s)) + stall_);
}

void AlsaWaveOutput::setAvailMin(unsigned long frames)
{
    frames = std::clamp(frames, 1ul, std::max(ring_, 1ul));
    if (frames == availMin_)
        return;
    if (snd_pcm_sw_params_set_avail_min(pcm_, swParams_, frames) == 0 &&
        snd_pcm_sw_params(pcm_, swParams_) == 0)
        availMin_ = frames;
}

} // namespace tonkel
