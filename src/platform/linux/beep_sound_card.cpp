#include "platform/linux/beep_sound_card.h"

#include <alsa/asoundlib.h>

#include <QCoreApplication>
#include <QTimer>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace tonkel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned BufferUs = 100000;
constexpr unsigned PeriodUs = 10000;
// Silence written behind the faded end, so that the server's last block
// carries all of the tone.
constexpr std::uint64_t PaddingFrames = 10 * BeepSoundCard::FramesPerMs;
// When the next tone has not come by the time this little is left queued,
// the playback ends with a fade instead of breaking off.
constexpr std::uint64_t DryFrames = 15 * BeepSoundCard::FramesPerMs;
// How often the stream's thread looks at the position while it has nothing
// to write; also the resolution of sound()'s return.
constexpr int LookMs = 2;
constexpr auto PlayOutBound = std::chrono::milliseconds(500);

// A whole-hertz sine at SampleRate repeats every SampleRate samples, so one
// table of that length serves every frequency, phase-continuous by an
// integer phase counter.
const std::vector<std::int16_t>& sineTable()
{
    static const std::vector<std::int16_t> table = [] {
        constexpr unsigned rate = BeepSoundCard::SampleRate;
        std::vector<std::int16_t> t(rate);
        for (unsigned p = 0; p < rate; ++p) {
            const double value = std::sin(2.0 * std::numbers::pi * static_cast<double>(p) /
                                          static_cast<double>(rate));
            t[p] = static_cast<std::int16_t>(
                std::lround(value * BeepSoundCard::Amplitude * 32767.0));
        }
        return t;
    }();
    return table;
}

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, va_list) {}

} // namespace

// alsa/error.h declares this one outside its extern "C" block, so C++ would
// look for a mangled name; reach the C symbol under a name of our own.
extern "C" snd_local_error_handler_t quietAlsaThread(snd_local_error_handler_t handler) __asm__(
    "snd_lib_error_set_local");

namespace {

std::chrono::nanoseconds timeOfFrames(std::uint64_t frames)
{
    return std::chrono::nanoseconds(static_cast<std::int64_t>(frames * 1000000000ull /
                                                              BeepSoundCard::SampleRate));
}

} // namespace

// What the caller and the stream's thread share. The caller appends tones;
// the thread writes them to ALSA and reports how far the device has played.
class BeepSoundCard::Stream {
public:
    enum class Phase { Opening, Running, Closing, Failed, Closed };
    struct Tone {
        std::uint32_t frequencyHz;
        std::uint64_t frames;
        bool fromZeroPhase; // after an ending: the sine starts afresh
    };

    Stream() : wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Stream()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write(wakeFd, &one, sizeof one);
    }
    bool accepting() const { return phase == Phase::Opening || phase == Phase::Running; }

    static void run(std::shared_ptr<Stream> self, std::string pcmName);

    std::mutex mutex;
    std::condition_variable changed;
    // Set by the caller (and `ending` also by the thread when no next tone
    // came in time).
    std::deque<Tone> tones;
    std::uint64_t appended = 0;
    bool ending = false;
    bool quit = false;
    // Set by the thread.
    Phase phase = Phase::Opening;
    std::uint64_t played = 0;
    bool done = false; // the thread has left ALSA and ended
    // Everything up to here may be written in full: the fade of an ending
    // and the silence behind it are queued.
    std::uint64_t committedEnd = 0;

private:
    snd_pcm_t* open(const std::string& pcmName);
    void play(snd_pcm_t* pcm);
    std::uint64_t synthesize(std::int16_t* out, std::uint64_t count);

    const int wakeFd;
    snd_pcm_uframes_t bufferFrames_ = 0;
    // Only the thread touches these.
    std::uint64_t generated_ = 0;
    std::uint64_t toneOffset_ = 0;
    std::uint32_t sinePhase_ = 0;
    std::uint64_t fadeEnd_ = 0;      // frame at which the last fade ends
};

snd_pcm_t* BeepSoundCard::Stream::open(const std::string& pcmName)
{
    snd_pcm_t* pcm = nullptr;
    // Not blocking: a device that is busy (a card held by our own paused
    // stream, say) is one we cannot have, not one to wait for.
    if (snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_sw_params_alloca(&sw);
    unsigned bufferUs = BufferUs;
    unsigned periodUs = PeriodUs;
    snd_pcm_uframes_t periodFrames = 0;
    const bool ok =
        snd_pcm_hw_params_any(pcm, hw) >= 0 &&
        snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) >= 0 &&
        snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
        snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) >= 0 &&
        snd_pcm_hw_params_set_channels(pcm, hw, 1) >= 0 &&
        snd_pcm_hw_params_set_rate(pcm, hw, SampleRate, 0) >= 0 &&
        snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferUs, nullptr) >= 0 &&
        snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, nullptr) >= 0 &&
        snd_pcm_hw_params(pcm, hw) >= 0 && snd_pcm_get_params(pcm, &bufferFrames_, &periodFrames) >= 0 &&
        snd_pcm_sw_params_current(pcm, sw) >= 0 &&
        // Plays as soon as the first tone is written.
        snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) >= 0 &&
        snd_pcm_sw_params_set_avail_min(pcm, sw, periodFrames) >= 0 &&
        snd_pcm_sw_params(pcm, sw) >= 0 && snd_pcm_prepare(pcm) >= 0;
    if (!ok) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

void BeepSoundCard::Stream::run(std::shared_ptr<Stream> self, std::string pcmName)
{
    // ALSA reports a missing card on stderr; for Beep that is no news, only
    // the reason to try the next output.
    quietAlsaThread(ignoreAlsaMessage);
    snd_pcm_t* pcm = self->open(pcmName);
    {
        const std::lock_guard lock(self->mutex);
        self->phase = pcm ? Phase::Running : Phase::Failed;
    }
    self->changed.notify_all();
    if (pcm) {
        self->play(pcm);
        snd_pcm_close(pcm);
    }
    {
        const std::lock_guard lock(self->mutex);
        if (self->phase != Phase::Failed)
            self->phase = Phase::Closed;
        self->done = true;
    }
    self->changed.notify_all();
}

// Fills `out` with the next `count` frames of the queued tones (silence
// where none is queued), the end faded where a fade is committed. Called
// with the mutex held.
std::uint64_t BeepSoundCard::Stream::synthesize(std::int16_t* out, std::uint64_t count)
{
    const std::vector<std::int16_t>& table = sineTable();
    for (std::uint64_t i = 0; i < count; ++i, ++generated_) {
        double sample = 0;
        if (!tones.empty()) {
            const Tone& tone = tones.front();
            if (toneOffset_ == 0 && tone.fromZeroPhase)
                sinePhase_ = 0;
            // 0 Hz is silence (the padding behind an ending), not a held level.
            if (tone.frequencyHz != 0)
                sample = table[sinePhase_];
            sinePhase_ = (sinePhase_ + tone.frequencyHz % SampleRate) % SampleRate;
            if (++toneOffset_ == tone.frames) {
                tones.pop_front();
                toneOffset_ = 0;
            }
        }
        if (generated_ < fadeEnd_ && generated_ + FadeFrames >= fadeEnd_) {
            // Raised cosine from the tone's level down to zero at its last frame.
            const double left = static_cast<double>(fadeEnd_ - 1 - generated_);
            sample *= 0.5 - 0.5 * std::cos(std::numbers::pi * left / static_cast<double>(FadeFrames));
        }
        out[i] = static_cast<std::int16_t>(std::lround(sample));
    }
    return count;
}

void BeepSoundCard::Stream::play(snd_pcm_t* pcm)
{
    const int pcmFds = std::max(snd_pcm_poll_descriptors_count(pcm), 0);
    std::vector<pollfd> fds(static_cast<std::size_t>(pcmFds) + 1);
    fds[0] = {wakeFd, POLLIN, 0};
    if (pcmFds > 0)
        snd_pcm_poll_descriptors(pcm, &fds[1], static_cast<unsigned>(pcmFds));
    std::vector<std::int16_t> chunk(bufferFrames_);
    std::size_t chunkFrom = 0, chunkTo = 0; // generated, not yet written
    std::uint64_t written = 0;
    Clock::time_point playOutDeadline{};
    // PipeWire's plugin, its server gone, reports an underrun again right
    // after every successful prepare: the device is gone.
    int underrunsInARow = 0;
    auto recover = [&] { return ++underrunsInARow <= 3 && snd_pcm_prepare(pcm) >= 0; };

    for (;;) {
        snd_pcm_sframes_t room = snd_pcm_avail_update(pcm);
        bool ranDry = false;
        if (room == -EPIPE) {
            // Underrun: the device has played all it had.
            if (!recover())
                break;
            ranDry = true;
            room = snd_pcm_avail_update(pcm);
        }
        if (room < 0)
            break;

        bool wantRoom = false;
        {
            const std::lock_guard lock(mutex);
            if (quit)
                return;
            if (ending && committedEnd < appended) {
                // The end of the playback: its last frames fade to zero,
                // silence follows to carry them through the server.
                fadeEnd_ = appended;
                tones.push_back({0, PaddingFrames, false});
                appended += PaddingFrames;
                committedEnd = appended;
            }
            // The last frames of the queued tones are held back: until the
            // next tone or the ending comes, nobody knows whether they are
            // to be faded.
            const std::uint64_t limit =
                std::max(committedEnd, appended - std::min(appended, FadeFrames));
            if (chunkFrom == chunkTo && generated_ < limit && room > 0) {
                chunkFrom = 0;
                // A device may report more room than its buffer after a stall.
                const std::uint64_t count = std::min<std::uint64_t>(
                    {limit - generated_, static_cast<std::uint64_t>(room), chunk.size()});
                chunkTo = static_cast<std::size_t>(synthesize(chunk.data(), count));
            }
            wantRoom = chunkFrom < chunkTo || generated_ < limit;

            snd_pcm_sframes_t delay = 0;
            const snd_pcm_state_t state = snd_pcm_state(pcm);
            if (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_DRAINING) {
                if (snd_pcm_delay(pcm, &delay) >= 0) {
                    const auto queued = std::min<std::uint64_t>(
                        written, static_cast<std::uint64_t>(std::max<snd_pcm_sframes_t>(delay, 0)));
                    played = std::max(played, written - queued);
                }
            } else if (ranDry || state != SND_PCM_STATE_PREPARED) {
                played = written;
            }
            const std::uint64_t queued = written - played;

            if (!ending && !wantRoom && written > 0 && queued < DryFrames) {
                // The next tone is late: end here with a fade rather than
                // break off mid-wave.
                ending = true;
                continue;
            }
            if (ending && committedEnd == appended && !wantRoom) {
                if (playOutDeadline == Clock::time_point{})
                    playOutDeadline = Clock::now() + timeOfFrames(queued) + PlayOutBound;
                if (queued == 0 || Clock::now() > playOutDeadline) {
                    phase = Phase::Closing;
                    changed.notify_all();
                    return;
                }
            } else {
                playOutDeadline = {};
            }
        }
        changed.notify_all();

        if (chunkFrom < chunkTo) {
            const snd_pcm_sframes_t result = snd_pcm_writei(
                pcm, chunk.data() + chunkFrom, static_cast<snd_pcm_uframes_t>(chunkTo - chunkFrom));
            if (result > 0) {
                underrunsInARow = 0;
                written += static_cast<std::uint64_t>(result);
                chunkFrom += static_cast<std::size_t>(result);
                continue;
            }
            if (result == -EPIPE) {
                if (!recover())
                    break;
                const std::lock_guard lock(mutex);
                played = written;
                continue;
            }
            if (result != -EAGAIN && result != 0)
                break;
        }

        // Waits for room only while there is something to write: a writable
        // device would otherwise wake this loop without end.
        const nfds_t count = wantRoom ? fds.size() : 1;
        if (::poll(fds.data(), count, LookMs) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t value = 0;
            [[maybe_unused]] const auto ignored = ::read(wakeFd, &value, sizeof value);
        }
        if (wantRoom && pcmFds > 0) {
            unsigned short events = 0;
            if (snd_pcm_poll_descriptors_revents(pcm, &fds[1], static_cast<unsigned>(pcmFds),
                                                 &events) < 0)
                break;
            if (events & POLLERR) {
                const snd_pcm_state_t state = snd_pcm_state(pcm);
                if (state == SND_PCM_STATE_XRUN) {
                    if (!recover())
                        break;
                } else if (state != SND_PCM_STATE_RUNNING && state != SND_PCM_STATE_PREPARED) {
                    break;
                }
            }
        }
    }
    const std::lock_guard lock(mutex);
    phase = Phase::Failed;
}

BeepSoundCard::BeepSoundCard(std::string pcmName, BeepWait wait)
    : BeepSoundCard(std::move(pcmName), std::move(wait), Bounds{})
{
}

BeepSoundCard::BeepSoundCard(std::string pcmName, BeepWait wait, Bounds bounds)
    : pcmName_(std::move(pcmName)), wait_(std::move(wait)), bounds_(bounds)
{
}

BeepSoundCard::~BeepSoundCard()
{
    endPlayback();
    waitUntilClosed(PlayOutBound);
    // A thread still busy owns its share of the stream and ends on its own.
    for (const auto& stream : {stream_, stuck_}) {
        if (!stream)
            continue;
        {
            const std::lock_guard lock(stream->mutex);
            stream->quit = true;
        }
        stream->wake();
    }
}

bool BeepSoundCard::startPlayback()
{
    if (stream_) {
        const std::lock_guard lock(stream_->mutex);
        if (stream_->accepting())
            return true;
    }
    // A stream closing on its own plays out alone.
    stream_.reset();
    if (stuck_) {
        const std::lock_guard lock(stuck_->mutex);
        if (!stuck_->done)
            return false;
    }
    stuck_.reset();

    auto stream = std::make_shared<Stream>();
    std::thread(Stream::run, stream, pcmName_).detach();
    std::unique_lock lock(stream->mutex);
    stream->changed.wait_for(lock, bounds_.open,
                             [&] { return stream->phase != Stream::Phase::Opening; });
    const Stream::Phase phase = stream->phase;
    if (phase == Stream::Phase::Running) {
        lock.unlock();
        stream_ = std::move(stream);
        return true;
    }
    if (phase == Stream::Phase::Opening) {
        // Stuck in opening: leave it, and have it close when it comes back.
        stream->quit = true;
        lock.unlock();
        stuck_ = std::move(stream);
    }
    return false;
}

void BeepSoundCard::giveUp()
{
    givenUp_ = true;
    if (!stream_)
        return;
    {
        const std::lock_guard lock(stream_->mutex);
        stream_->quit = true;
    }
    stream_->wake();
    stuck_ = std::move(stream_);
}

bool BeepSoundCard::sound(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    if (!endPosted_ && QCoreApplication::instance()) {
        // Fires only once the Beep loop has handed control back.
        endPosted_ = true;
        QTimer::singleShot(0, &endContext_, [this] { endPlayback(); });
    }
    if (givenUp_ || !startPlayback()) {
        givenUp_ = true;
        return false;
    }

    const auto start = Clock::now();
    Stream& stream = *stream_;
    const std::uint64_t frames = std::uint64_t{durationMs} * FramesPerMs;
    std::unique_lock lock(stream.mutex);
    const std::uint64_t toneStart = stream.appended;
    if (frames > 0) {
        // After an ending already queued, the sine starts afresh from zero.
        const bool afresh = stream.appended > 0 && stream.committedEnd == stream.appended;
        stream.tones.push_back({frequencyHz, frames, afresh});
        stream.appended += frames;
        stream.ending = false;
    }
    const std::uint64_t toneEnd = stream.appended;
    const std::uint64_t target = toneEnd - std::min(toneEnd, LeadFrames);
    const auto deadline =
        start + timeOfFrames(target - std::min(target, stream.played)) + bounds_.stall;
    stream.wake();
    stream.changed.wait_until(lock, deadline, [&] {
        return stream.played >= target || !stream.accepting();
    });
    if (stream.played >= target)
        return true;

    // The stream failed or stalled: the next output takes the following
    // tones. A tone not begun goes to it too; one cut short keeps its time.
    const bool begun = stream.played > toneStart;
    lock.unlock();
    giveUp();
    if (!begun && Clock::now() < deadline)
        return false;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (elapsed.count() < durationMs)
        wait_(static_cast<std::uint32_t>(durationMs - elapsed.count()));
    return true;
}

void BeepSoundCard::endPlayback()
{
    endPosted_ = false;
    givenUp_ = false;
    if (!stream_)
        return;
    {
        const std::lock_guard lock(stream_->mutex);
        stream_->ending = true;
    }
    stream_->wake();
}

bool BeepSoundCard::waitUntilClosed(std::chrono::milliseconds bound)
{
    const auto deadline = Clock::now() + bound;
    for (const auto& stream : {stream_, stuck_}) {
        if (!stream)
            continue;
        std::unique_lock lock(stream->mutex);
        if (!stream->changed.wait_until(lock, deadline, [&] { return stream->done; }))
            return false;
    }
    return true;
}

} // namespace tonkel
