#include "platform/linux/beep_sound_card.h"

#include "platform/alsa/alsa_hardware_setup.h"
#include "platform/alsa/alsa_playback_open.h"
#include "platform/alsa/quiet_alsa.h"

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

// Room for the lead and a period beside it.
constexpr snd_pcm_uframes_t BufferFrames = 200 * BeepSoundCard::FramesPerMs;
// PipeWire's ALSA plugin hands the graph at most a period per cycle and
// asks for a latency of one period; with 480 frames (10 ms) its graph at
// quantum 1024 lost a quantum in 1 to 2 of 20 playbacks, with 256 in none
// of 30, as with aplay at 256.
constexpr snd_pcm_uframes_t PeriodFrames = 256;
// Silence written behind the faded end, so that the server's last block
// carries all of the tone.
constexpr std::uint64_t PaddingFrames = 10 * BeepSoundCard::FramesPerMs;
// When the next tone has not come by the time this little is left queued,
// the playback ends with a fade instead of breaking off. More than one
// cycle of a PipeWire graph at quantum 1024 (21.3 ms), whose position moves
// in such steps: the fade must be queued before the server's next cycle.
constexpr std::uint64_t DryFrames = 30 * BeepSoundCard::FramesPerMs;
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
    // Times the device played all it had before the tones were through:
    // the sink played silence in the middle of the playback.
    int underruns = 0;
    bool done = false; // the thread has left ALSA and ended
    // Everything up to here may be written in full: the fade of an ending
    // and the silence behind it are queued.
    std::uint64_t committedEnd = 0;

private:
    // What one pass of the thread's loop does next.
    enum class Next { Go, LookAgain, Close, Quit };
    enum class Written { Some, Nothing, Failed };

    bool open(const std::string& pcmName);
    void play();
    bool recoverUnderrun();
    void noteEmpty();
    snd_pcm_sframes_t readRoom(bool& ranDry);
    void commitEnding();
    bool refill(snd_pcm_sframes_t room);
    void readPosition(bool ranDry);
    Next decide(bool wantRoom);
    Written writeChunk();
    bool waitForWork(bool wantRoom);
    std::uint64_t synthesize(std::int16_t* out, std::uint64_t count);

    const int wakeFd;
    // Only the thread touches these.
    snd_pcm_t* pcm_ = nullptr;
    std::vector<pollfd> fds_; // the wake-up first, then the device's
    std::vector<std::int16_t> chunk_;
    std::size_t chunkFrom_ = 0, chunkTo_ = 0; // generated, not yet written
    std::uint64_t written_ = 0;
    Clock::time_point playOutDeadline_{};
    // PipeWire's plugin, its server gone, reports an underrun again right
    // after every successful prepare: the device is gone.
    int underrunsInARow_ = 0;
    bool empty_ = false; // nothing written since the device was last found empty
    Clock::time_point lastLook_{}; // at the device's room
    std::uint64_t generated_ = 0;
    std::uint64_t toneOffset_ = 0;
    std::uint32_t sinePhase_ = 0;
    std::uint64_t fadeEnd_ = 0;      // frame at which the last fade ends
};

bool BeepSoundCard::Stream::open(const std::string& pcmName)
{
    if (openAlsaPlayback(pcm_, pcmName) < 0)
        return false;
    AlsaStreamSizes taken;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    const bool ok =
        setUpAlsaHardware(pcm_, {SampleRate, PeriodFrames, BufferFrames}, taken) == 0 &&
        snd_pcm_sw_params_current(pcm_, sw) >= 0 &&
        // Plays as soon as the first tone is written.
        snd_pcm_sw_params_set_start_threshold(pcm_, sw, 1) >= 0 &&
        snd_pcm_sw_params_set_avail_min(pcm_, sw, taken.periodFrames) >= 0 &&
        snd_pcm_sw_params(pcm_, sw) >= 0 && snd_pcm_prepare(pcm_) >= 0;
    if (!ok) {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
        return false;
    }
    chunk_.resize(taken.bufferFrames);
    const int pcmFds = std::max(snd_pcm_poll_descriptors_count(pcm_), 0);
    fds_.assign(static_cast<std::size_t>(pcmFds) + 1, pollfd{});
    fds_[0] = {wakeFd, POLLIN, 0};
    if (pcmFds > 0)
        snd_pcm_poll_descriptors(pcm_, &fds_[1], static_cast<unsigned>(pcmFds));
    return true;
}

void BeepSoundCard::Stream::run(std::shared_ptr<Stream> self, std::string pcmName)
{
    // ALSA reports a missing card on stderr; for Beep that is no news, only
    // the reason to try the next output.
    const QuietAlsa quiet;
    const bool opened = self->open(pcmName);
    {
        const std::lock_guard lock(self->mutex);
        self->phase = opened ? Phase::Running : Phase::Failed;
    }
    self->changed.notify_all();
    if (opened) {
        self->play();
        snd_pcm_close(self->pcm_);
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

// The thread's loop: each pass looks how much room the device has, queues
// the ending where one is due, refills, reads how far the device has
// played, decides whether to end or close, then writes, or waits for room
// or a wake-up.
void BeepSoundCard::Stream::play()
{
    for (;;) {
        bool ranDry = false;
        const snd_pcm_sframes_t room = readRoom(ranDry);
        if (room < 0)
            break;
        bool wantRoom = false;
        {
            const std::lock_guard lock(mutex);
            if (quit)
                return;
            commitEnding();
            wantRoom = refill(room);
            readPosition(ranDry);
            const Next next = decide(wantRoom);
            if (next == Next::LookAgain)
                continue;
            if (next == Next::Close) {
                phase = Phase::Closing;
                changed.notify_all();
                return;
            }
        }
        changed.notify_all();

        const Written written = writeChunk();
        if (written == Written::Failed)
            break;
        if (written == Written::Some)
            continue;
        if (!waitForWork(wantRoom))
            break;
    }
    const std::lock_guard lock(mutex);
    phase = Phase::Failed;
}

bool BeepSoundCard::Stream::recoverUnderrun()
{
    noteEmpty();
    return ++underrunsInARow_ <= 3 && snd_pcm_prepare(pcm_) >= 0;
}

// The device has played all that was written. Running dry once the fade
// and its padding are written is how a playback ends (and a late tone
// starts afresh behind it); anywhere else the sink played silence inside
// the tones. Counted once until the next write.
void BeepSoundCard::Stream::noteEmpty()
{
    if (empty_)
        return;
    empty_ = true;
    const std::lock_guard lock(mutex);
    if (written_ < fadeEnd_ || written_ > committedEnd)
        ++underruns;
}

// The frames the device has room for; negative when it failed. `ranDry`
// tells that it had played all it had (and was prepared again).
snd_pcm_sframes_t BeepSoundCard::Stream::readRoom(bool& ranDry)
{
    // Away for longer than the whole buffer lasts, the device has run dry
    // whatever it reports. PulseAudio's plugin may not report an underrun
    // its server had, or not yet: the whole buffer free is as telling.
    const auto now = Clock::now();
    const bool away = lastLook_ != Clock::time_point{} && now - lastLook_ > timeOfFrames(chunk_.size());
    lastLook_ = now;
    snd_pcm_sframes_t room = snd_pcm_avail_update(pcm_);
    if (room == -EPIPE) {
        if (!recoverUnderrun())
            return -EPIPE;
        ranDry = true;
        room = snd_pcm_avail_update(pcm_);
    } else if (away || room >= static_cast<snd_pcm_sframes_t>(chunk_.size())) {
        noteEmpty();
    }
    return room;
}

// At the end of the playback its last frames fade to zero, and silence
// follows to carry them through the server. Called with the mutex held.
void BeepSoundCard::Stream::commitEnding()
{
    if (!ending || committedEnd >= appended)
        return;
    fadeEnd_ = appended;
    tones.push_back({0, PaddingFrames, false});
    appended += PaddingFrames;
    committedEnd = appended;
}

// Generates the next chunk where the last one is written and the device
// has room. True while there is something to write now or later. Called
// with the mutex held.
bool BeepSoundCard::Stream::refill(snd_pcm_sframes_t room)
{
    // The last frames of the queued tones are held back: until the next
    // tone or the ending comes, nobody knows whether they are to be faded.
    const std::uint64_t limit = std::max(committedEnd, appended - std::min(appended, FadeFrames));
    if (chunkFrom_ == chunkTo_ && generated_ < limit && room > 0) {
        chunkFrom_ = 0;
        // A device may report more room than its buffer after a stall.
        const std::uint64_t count = std::min<std::uint64_t>(
            {limit - generated_, static_cast<std::uint64_t>(room), chunk_.size()});
        chunkTo_ = static_cast<std::size_t>(synthesize(chunk_.data(), count));
    }
    return chunkFrom_ < chunkTo_ || generated_ < limit;
}

// Moves `played` on to what the device has played. Called with the mutex
// held.
void BeepSoundCard::Stream::readPosition(bool ranDry)
{
    const snd_pcm_state_t state = snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_DRAINING) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) >= 0) {
            const auto queued = std::min<std::uint64_t>(
                written_, static_cast<std::uint64_t>(std::max<snd_pcm_sframes_t>(delay, 0)));
            played = std::max(played, written_ - queued);
        }
    } else if (ranDry || state != SND_PCM_STATE_PREPARED) {
        played = written_;
    }
}

// Whether the playback ends here because the next tone is late, or the
// stream has played out (or stopped playing) and closes. Called with the
// mutex held.
BeepSoundCard::Stream::Next BeepSoundCard::Stream::decide(bool wantRoom)
{
    const std::uint64_t queued = written_ - played;
    if (!ending && !wantRoom && written_ > 0 && queued < DryFrames) {
        // The next tone is late: end here with a fade rather than break
        // off mid-wave.
        ending = true;
        return Next::LookAgain;
    }
    if (!ending || committedEnd != appended || wantRoom) {
        playOutDeadline_ = {};
        return Next::Go;
    }
    if (playOutDeadline_ == Clock::time_point{})
        playOutDeadline_ = Clock::now() + timeOfFrames(queued) + PlayOutBound;
    return queued == 0 || Clock::now() > playOutDeadline_ ? Next::Close : Next::Go;
}

BeepSoundCard::Stream::Written BeepSoundCard::Stream::writeChunk()
{
    if (chunkFrom_ == chunkTo_)
        return Written::Nothing;
    const snd_pcm_sframes_t result = snd_pcm_writei(
        pcm_, chunk_.data() + chunkFrom_, static_cast<snd_pcm_uframes_t>(chunkTo_ - chunkFrom_));
    if (result > 0) {
        underrunsInARow_ = 0;
        empty_ = false;
        written_ += static_cast<std::uint64_t>(result);
        chunkFrom_ += static_cast<std::size_t>(result);
        return Written::Some;
    }
    if (result == -EPIPE) {
        if (!recoverUnderrun())
            return Written::Failed;
        const std::lock_guard lock(mutex);
        played = written_;
        return Written::Some;
    }
    return result == -EAGAIN || result == 0 ? Written::Nothing : Written::Failed;
}

// Waits for a wake-up from the caller, for room where there is something
// to write, or LookMs. False when the device failed.
bool BeepSoundCard::Stream::waitForWork(bool wantRoom)
{
    // Waits for room only while there is something to write: a writable
    // device would otherwise wake this loop without end.
    const nfds_t count = wantRoom ? fds_.size() : 1;
    if (::poll(fds_.data(), count, LookMs) < 0 && errno != EINTR)
        return false;
    if (fds_[0].revents & POLLIN) {
        std::uint64_t value = 0;
        [[maybe_unused]] const auto ignored = ::read(wakeFd, &value, sizeof value);
    }
    const auto pcmFds = static_cast<unsigned>(fds_.size() - 1);
    if (!wantRoom || pcmFds == 0)
        return true;
    unsigned short events = 0;
    if (snd_pcm_poll_descriptors_revents(pcm_, &fds_[1], pcmFds, &events) < 0)
        return false;
    if (!(events & POLLERR))
        return true;
    const snd_pcm_state_t state = snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_XRUN)
        return recoverUnderrun();
    return state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_PREPARED;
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

int BeepSoundCard::underruns() const
{
    const std::shared_ptr<Stream>& stream = stream_ ? stream_ : stuck_;
    if (!stream)
        return 0;
    const std::lock_guard lock(stream->mutex);
    return stream->underruns;
}

} // namespace tonkel
