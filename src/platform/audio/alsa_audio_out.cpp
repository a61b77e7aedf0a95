#include "platform/audio/alsa_audio_out.h"

#include "platform/audio/quiet_alsa.h"

#include <QSocketNotifier>
#include <QTimer>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>

namespace tonkel {
namespace {

QString alsaError(int error) { return QString::fromLocal8Bit(snd_strerror(error)); }

// A suspended device may take seconds to come back; ask again at this pace
// rather than block the GUI thread in a resume loop.
constexpr int SuspendRetryMs = 100;
// The first wait past the expected end of a buffer before the device is
// asked again, doubled while it makes no progress.
constexpr int FirstMarginMs = 4;
constexpr int LastMarginMs = 500;

} // namespace

AlsaAudioOut::AlsaAudioOut(std::string pcmName, PauseBy pauseBy)
    : pcmName_(std::move(pcmName)), pauseBy_(pauseBy), context_(std::make_unique<QObject>())
{
    watchdog_ = new QTimer(context_.get());
    watchdog_->setSingleShot(true);
    watchdog_->setTimerType(Qt::PreciseTimer);
    QObject::connect(watchdog_, &QTimer::timeout, context_.get(), [this] { onWatchdog(); });
}

AlsaAudioOut::~AlsaAudioOut()
{
    closePcm();
    if (swParams_)
        snd_pcm_sw_params_free(swParams_);
}

bool AlsaAudioOut::openDevice(QString& error)
{
    closePcm();
    queue_.clear();
    finished_.clear();
    headPos_ = written_ = played_ = 0;
    streaming_ = started_ = suspended_ = idleWake_ = unprepared_ = false;

    frameBytes_ = bytesPerFrame();
    if ((Quantization != 8 && Quantization != 16) || FrameRate <= 0 || BufferSize < frameBytes_) {
        error = alsaError(-EINVAL);
        return false;
    }
    // The caller shows the reason; the library's own lines would be a log.
    const QuietAlsa quiet;
    int err = snd_pcm_open(&pcm_, pcmName_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        pcm_ = nullptr;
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

int AlsaAudioOut::configure()
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm_, hw);
    if (err < 0)
        return err;
    // A card without the stream's rate gets it converted, not refused.
    if ((err = snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return err;
    const snd_pcm_format_t format = Quantization == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if ((err = snd_pcm_hw_params_set_format(pcm_, hw, format)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_channels(pcm_, hw, Stereo ? 2 : 1)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_rate(pcm_, hw, static_cast<unsigned>(FrameRate), 0)) < 0)
        return err;
    // Requests only: whatever the device takes, the program still gets
    // buffers of BufferSize.
    snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(BufferSize / frameBytes_);
    snd_pcm_uframes_t ring = period * static_cast<snd_pcm_uframes_t>(std::max(NumBuffers, 1));
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, &dir);
    snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &ring);
    if ((err = snd_pcm_hw_params(pcm_, hw)) < 0)
        return err;
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);
    snd_pcm_hw_params_get_buffer_size(hw, &ring);
    period_ = period;
    ring_ = ring;
    canPause_ = pauseBy_ == PauseBy::Device && snd_pcm_hw_params_can_pause(hw) == 1;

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

void AlsaAudioOut::watchPollDescriptors()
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

void AlsaAudioOut::closePcm()
{
    // This may run inside a notifier's own signal, so they go later.
    for (QSocketNotifier* notifier : notifiers_) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    notifiers_.clear();
    pollFds_.clear();
    watchdog_->stop();
    if (pcm_) {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
}

void AlsaAudioOut::closeDevice()
{
    closePcm();
    queue_.clear();
    finished_.clear();
    streaming_ = started_ = false;
}

bool AlsaAudioOut::queueBuffer(int index, const std::uint8_t* data, int bytes, QString&)
{
    queue_.push_back({index, data, bytes / frameBytes_});
    // Inside pump the outer call writes it; before the start the start does.
    if (streaming_ && !pumping_)
        pump(false);
    return true;
}

void AlsaAudioOut::startDevice(bool)
{
    streaming_ = true;
    pump(false);
}

void AlsaAudioOut::pauseDevice(bool paused)
{
    if (!pcm_)
        return;
    if (!paused) {
        idleWake_ = false;
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_PAUSED) {
            const int err = snd_pcm_pause(pcm_, 0);
            if (err < 0 && !recover(err))
                return;
        }
        pump(true);
        return;
    }
    if (!started_ || !streaming_)
        return;
    if (canPause_ && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && snd_pcm_pause(pcm_, 1) == 0) {
        // The device holds what it has; only buffers already played go back.
        syncWithDevice();
    } else {
        // The device can only drop what it holds; keep every unplayed frame
        // to write again on resume.
        const snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
        std::int64_t played = played_;
        if (avail >= 0)
            played = written_ - std::max<std::int64_t>(0, static_cast<std::int64_t>(ring_) - avail);
        else if (avail == -EPIPE)
            played = written_;
        retireUpTo(played);
        snd_pcm_drop(pcm_);
        // Prepared only at resume: a stream prepared now would count the
        // pause as time played on some devices and skip what is written.
        if (!restartFrom(played, false))
            return;
    }
    // Buffers that had finished before the pause are handed back now, from
    // the event loop rather than from inside the caller's handler.
    scheduleWakeup();
}

void AlsaAudioOut::onPollEvent()
{
    if (!pcm_)
        return;
    // Qt tells only that a descriptor is ready; ask for the real flags and
    // let ALSA translate them for the stream.
    for (pollfd& fd : pollFds_)
        fd.revents = 0;
    ::poll(pollFds_.data(), pollFds_.size(), 0);
    unsigned short revents = 0;
    const int err = snd_pcm_poll_descriptors_revents(pcm_, pollFds_.data(),
                                                     static_cast<unsigned>(pollFds_.size()), &revents);
    if (err < 0) {
        if (recover(err))
            pump(true);
        return;
    }
    if (!(revents & (POLLOUT | POLLERR))) {
        // Some plugins keep their descriptor ready while the device has
        // room but no buffer is due; wait for the watchdog instead.
        idleWake_ = true;
        scheduleWakeup();
        return;
    }
    const std::uint64_t progressBefore = progress_;
    pump(true);
    idleWake_ = pcm_ && progress_ == progressBefore && !(revents & POLLERR);
    if (idleWake_)
        scheduleWakeup();
}

void AlsaAudioOut::onWatchdog()
{
    const std::uint64_t progressBefore = progress_;
    idleWake_ = false;
    pump(true);
    // A device that does not move is asked ever more rarely.
    watchdogMargin_ = progress_ == progressBefore ? std::min(watchdogMargin_ * 2, LastMarginMs)
                                                  : FirstMarginMs;
    scheduleWakeup();
}

void AlsaAudioOut::pump(bool sync)
{
    if (pumping_ || !pcm_)
        return;
    pumping_ = true;
    pumpPosted_ = false;
    const bool playing = streaming_ && !Paused();
    bool ok = true;
    if (sync && playing && started_)
        ok = syncWithDevice();
    if (ok)
        deliverFinished();
    if (pcm_ && streaming_ && !Paused() && ok)
        ok = prepare() && writeQueued() && startIfIdle();
    pumping_ = false;
    scheduleWakeup();
}

bool AlsaAudioOut::syncWithDevice()
{
    const snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail < 0)
        return recover(static_cast<int>(avail));
    const std::int64_t inRing = std::max<std::int64_t>(0, static_cast<std::int64_t>(ring_) - avail);
    const std::int64_t played = written_ - std::min(inRing, written_);
    played_ = std::max(played_, played);
    retireUpTo(played_);
    return true;
}

void AlsaAudioOut::retireUpTo(std::int64_t played)
{
    while (!queue_.empty()) {
        const Queued& head = queue_.front();
        if (head.written < head.frames || headPos_ + head.frames > played)
            break;
        headPos_ += head.frames;
        finished_.push_back(head.index);
        queue_.pop_front();
        ++progress_;
    }
}

void AlsaAudioOut::deliverFinished()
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

bool AlsaAudioOut::writeQueued()
{
    for (Queued& buffer : queue_) {
        while (buffer.written < buffer.frames) {
            const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
            if (avail < 0)
                return recover(static_cast<int>(avail));
            if (avail == 0)
                return true;
            const auto count = std::min<std::int64_t>(avail, buffer.frames - buffer.written);
            const snd_pcm_sframes_t done =
                snd_pcm_writei(pcm_, buffer.data + buffer.written * frameBytes_,
                               static_cast<snd_pcm_uframes_t>(count));
            if (done == -EAGAIN)
                return true;
            if (done < 0)
                return recover(static_cast<int>(done));
            buffer.written += done;
            written_ += done;
            ++progress_;
        }
    }
    return true;
}

bool AlsaAudioOut::startIfIdle()
{
    if (started_ || written_ == played_)
        return true;
    const int err = snd_pcm_start(pcm_);
    if (err < 0)
        return recover(err);
    started_ = true;
    return true;
}

bool AlsaAudioOut::recover(int error)
{
    if (error == -EAGAIN)
        return true;
    if (error == -EPIPE) {
        // Ran dry: everything written has been heard. The gap is not part
        // of the stream; it goes on from the next frame.
        ++underruns_;
        retireUpTo(written_);
        return restartFrom(written_, true);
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
        return restartFrom(played_, true);
    }
    fail(error);
    return false;
}

bool AlsaAudioOut::restartFrom(std::int64_t played, bool prepareNow)
{
    // Frames after `played` count as not yet written, so they go out again.
    std::int64_t position = headPos_;
    for (Queued& buffer : queue_) {
        buffer.written = std::clamp<std::int64_t>(played - position, 0, buffer.frames);
        position += buffer.frames;
    }
    // A new device epoch: positions count from the prepare on.
    headPos_ -= played;
    written_ = 0;
    played_ = 0;
    started_ = false;
    unprepared_ = true;
    return !prepareNow || prepare();
}

bool AlsaAudioOut::prepare()
{
    if (!unprepared_)
        return true;
    const int err = snd_pcm_prepare(pcm_);
    if (err < 0) {
        fail(err);
        return false;
    }
    unprepared_ = false;
    return true;
}

void AlsaAudioOut::fail(int error) { streamFailed(alsaError(error)); }

void AlsaAudioOut::scheduleWakeup()
{
    if (!pcm_)
        return;
    if (!finished_.empty() && !pumpPosted_) {
        pumpPosted_ = true;
        QTimer::singleShot(0, context_.get(), [this] {
            if (pumpPosted_)
                pump(true);
        });
    }
    const bool waiting = streaming_ && started_ && !Paused() && !queue_.empty();
    for (QSocketNotifier* notifier : notifiers_)
        notifier->setEnabled(waiting && !idleWake_ && !suspended_);
    if (suspended_) {
        watchdog_->start(SuspendRetryMs);
        return;
    }
    if (!waiting) {
        watchdog_->stop();
        return;
    }
    const Queued& head = queue_.front();
    const std::int64_t headEnd = headPos_ + head.frames;
    if (head.written == head.frames) {
        // Wake when the head has been played: the ring then holds only
        // what was written after it.
        const std::int64_t after = written_ - headEnd;
        setAvailMin(static_cast<unsigned long>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(ring_) - after, 1, ring_)));
    } else {
        setAvailMin(std::min(period_, static_cast<unsigned long>(head.frames - head.written)));
    }
    if (watchdogMargin_ <= 0)
        watchdogMargin_ = FirstMarginMs;
    const std::int64_t ahead = std::max<std::int64_t>(0, headEnd - played_);
    const auto dueMs = static_cast<int>(ahead * 1000 / FrameRate) + watchdogMargin_;
    watchdog_->start(dueMs);
}

void AlsaAudioOut::setAvailMin(unsigned long frames)
{
    frames = std::clamp(frames, 1ul, std::max(ring_, 1ul));
    if (frames == availMin_)
        return;
    if (snd_pcm_sw_params_set_avail_min(pcm_, swParams_, frames) == 0 &&
        snd_pcm_sw_params(pcm_, swParams_) == 0)
        availMin_ = frames;
}

} // namespace tonkel
