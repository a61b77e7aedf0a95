/*
 * Stands in for the part of ALSA's C interface that playback uses, backed by one device in memory.
 * The `snd_pcm_t` pointer handed out by the open call is really a `FakeAlsaPcm`, which the other
 * calls cast back. Written frames wait in `held` until `play` moves them to `heard`, so time
 * passes only when a test says so. State changes after construction go through `setState`, which
 * keeps the pipe behind the poll descriptor in step with the state.
 */
#include "doubles/alsa/fake_alsa_pcm.h"

#include "platform/alsa/alsa_hardware_setup.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace tonkel::test {
namespace {

// Handles point straight at this object, so one obtained before a reset must not be used after it.
std::unique_ptr<FakeAlsaPcm> device;

FakeAlsaPcm& of(snd_pcm_t* pcm) { return *reinterpret_cast<FakeAlsaPcm*>(pcm); }

// ALSA's answer where the device is not in a state to take the call.
int badState(const FakeAlsaPcm& d)
{
    switch (d.state) {
    case SND_PCM_STATE_XRUN:
        return -EPIPE;
    // Zero lets the caller go on; a paused device still answers for its delay and room.
    case SND_PCM_STATE_PREPARED:
    case SND_PCM_STATE_RUNNING:
    case SND_PCM_STATE_PAUSED:
        return 0;
    default:
        return -EBADFD;
    }
}

} // namespace

void FakeAlsaPcm::play(std::int64_t frames)
{
    // Asking for more than is held plays what there is: with 100 frames held, `play(256)` moves
    // 100.
    const auto count = std::min<std::int64_t>(frames, static_cast<std::int64_t>(held.size()));
    heard.insert(heard.end(), held.begin(), held.begin() + count);
    held.erase(held.begin(), held.begin() + count);
}

void FakeAlsaPcm::runDry()
{
    play(static_cast<std::int64_t>(held.size()));
    setState(SND_PCM_STATE_XRUN);
}

void FakeAlsaPcm::setState(snd_pcm_state_t now)
{
    state = now;
    const bool ready = state == SND_PCM_STATE_PREPARED || state == SND_PCM_STATE_RUNNING;
    char byte = 0;
    // At most one byte is ever in the pipe, so going from prepared to running writes nothing, and
    // leaving both states needs a single read to make the descriptor quiet.
    if (ready && !signalled)
        signalled = ::write(descriptors[1], &byte, 1) == 1;
    else if (!ready && signalled)
        signalled = ::read(descriptors[0], &byte, 1) != 1;
}

std::int64_t FakeAlsaPcm::room() const { return noRoom ? 0 : ringFrames - static_cast<std::int64_t>(held.size()); }

FakeAlsaPcm& fakeAlsaPcm()
{
    if (!device)
        resetFakeAlsaPcm();
    return *device;
}

// The struct does not close its pipe itself, so the old ends are closed here before the device is
// replaced. Settings made before a reset are lost.
void resetFakeAlsaPcm()
{
    if (device) {
        ::close(device->descriptors[0]);
        ::close(device->descriptors[1]);
    }
    device = std::make_unique<FakeAlsaPcm>();
    if (::pipe(device->descriptors) != 0)
        device->descriptors[0] = device->descriptors[1] = -1;
}

} // namespace tonkel::test

namespace tonkel {

int setUpAlsaHardware(snd_pcm_t* pcm, const AlsaStreamRequest&, AlsaStreamSizes& taken)
{
    // As ALSA's own, setting the hardware parameters prepares the device.
    test::FakeAlsaPcm& d = test::of(pcm);
    d.setState(SND_PCM_STATE_PREPARED);
    // The request is ignored; the sizes come from what the test set on the device.
    taken.periodFrames = static_cast<snd_pcm_uframes_t>(d.periodFrames);
    taken.bufferFrames = static_cast<snd_pcm_uframes_t>(d.ringFrames);
    taken.canPause = d.canPause;
    return 0;
}

} // namespace tonkel

using tonkel::test::FakeAlsaPcm;
using tonkel::test::badState;
using tonkel::test::of;

extern "C" {

int snd_pcm_open(snd_pcm_t** pcm, const char*, snd_pcm_stream_t, int)
{
    FakeAlsaPcm& d = tonkel::test::fakeAlsaPcm();
    d.setState(SND_PCM_STATE_SETUP);
    ++d.opens;
    *pcm = reinterpret_cast<snd_pcm_t*>(&d);
    return 0;
}

int snd_pcm_close(snd_pcm_t* pcm)
{
    // What was held and heard stays, so a test can still look at it after the close.
    of(pcm).setState(SND_PCM_STATE_DISCONNECTED);
    return 0;
}

int snd_pcm_sw_params_current(snd_pcm_t*, snd_pcm_sw_params_t*) { return 0; }
int snd_pcm_sw_params(snd_pcm_t*, snd_pcm_sw_params_t*) { return 0; }

int snd_pcm_poll_descriptors_count(snd_pcm_t*) { return 1; }

int snd_pcm_poll_descriptors(snd_pcm_t* pcm, struct pollfd* fds, unsigned int space)
{
    if (space < 1)
        return 0;
    // The pipe's read end signals by becoming readable, hence POLLIN for a playback device; the
    // revents call below turns that into POLLOUT.
    fds[0] = {of(pcm).descriptors[0], POLLIN, 0};
    return 1;
}

int snd_pcm_poll_descriptors_revents(snd_pcm_t* pcm, struct pollfd*, unsigned int, unsigned short* revents)
{
    *revents = POLLOUT;
    if (of(pcm).state == SND_PCM_STATE_XRUN)
        *revents |= POLLERR;
    return 0;
}

snd_pcm_state_t snd_pcm_state(snd_pcm_t* pcm) { return of(pcm).state; }

int snd_pcm_delay(snd_pcm_t* pcm, snd_pcm_sframes_t* delay)
{
    const FakeAlsaPcm& d = of(pcm);
    if (const int err = badState(d); err < 0)
        return err;
    *delay = static_cast<snd_pcm_sframes_t>(d.held.size());
    return 0;
}

snd_pcm_sframes_t snd_pcm_avail(snd_pcm_t* pcm)
{
    const FakeAlsaPcm& d = of(pcm);
    if (const int err = badState(d); err < 0)
        return err;
    return d.room();
}

snd_pcm_sframes_t snd_pcm_avail_update(snd_pcm_t* pcm)
{
    FakeAlsaPcm& d = of(pcm);
    if (d.dryAtNextWrite && d.state == SND_PCM_STATE_RUNNING) {
        // Cleared first so that it happens once; the call below then returns -EPIPE.
        d.dryAtNextWrite = false;
        d.runDry();
    }
    return snd_pcm_avail(pcm);
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size)
{
    FakeAlsaPcm& d = of(pcm);
    if (const int err = badState(d); err < 0)
        return err;
    // A write may be partial: with 1000 of 1024 frames held, a write of 256 takes 24.
    const auto count = std::min<std::int64_t>(static_cast<std::int64_t>(size), d.room());
    if (count <= 0)
        return -EAGAIN;
    const auto* samples = static_cast<const std::int16_t*>(buffer);
    // One 16-bit sample counts as one frame, so the stream is mono.
    d.held.insert(d.held.end(), samples, samples + count);
    return count;
}

int snd_pcm_start(snd_pcm_t* pcm)
{
    FakeAlsaPcm& d = of(pcm);
    if (d.state != SND_PCM_STATE_PREPARED)
        return d.state == SND_PCM_STATE_XRUN ? -EPIPE : -EBADFD;
    d.setState(SND_PCM_STATE_RUNNING);
    return 0;
}

int snd_pcm_drop(snd_pcm_t* pcm)
{
    FakeAlsaPcm& d = of(pcm);
    // Dropped frames never reach `heard`.
    d.held.clear();
    d.setState(SND_PCM_STATE_SETUP);
    return 0;
}

int snd_pcm_prepare(snd_pcm_t* pcm)
{
    FakeAlsaPcm& d = of(pcm);
    d.held.clear();
    d.setState(SND_PCM_STATE_PREPARED);
    // Without room, the device reports 0 available and refuses writes with -EAGAIN until
    // `giveRoom`.
    d.noRoom = !d.roomAfterPrepare;
    ++d.prepares;
    return 0;
}

int snd_pcm_pause(snd_pcm_t* pcm, int enable)
{
    FakeAlsaPcm& d = of(pcm);
    if (!d.canPause)
        return -ENOSYS;
    // Pausing keeps the held frames but makes the descriptor quiet; pausing twice fails with
    // -EBADFD.
    if (enable && d.state == SND_PCM_STATE_RUNNING)
        d.setState(SND_PCM_STATE_PAUSED);
    else if (!enable && d.state == SND_PCM_STATE_PAUSED)
        d.setState(SND_PCM_STATE_RUNNING);
    else
        return badState(d) < 0 ? badState(d) : -EBADFD;
    return 0;
}

int snd_pcm_resume(snd_pcm_t*) { return -ENOSYS; }

int snd_pcm_dump(snd_pcm_t*, snd_output_t* out) { return snd_output_puts(out, "Fake PCM\n"); }

} // extern "C"
