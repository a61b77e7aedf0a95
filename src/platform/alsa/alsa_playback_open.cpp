#include "platform/alsa/alsa_playback_open.h"

#include <pthread.h>
#include <sched.h>

namespace tonkel {

namespace {

// Raises the calling thread to the lowest real-time priority while it
// lives, where the thread runs at normal priority and the system allows it.
class RealTimeWhileOpening {
public:
    RealTimeWhileOpening()
    {
        if (pthread_getschedparam(self_, &policy_, &own_) != 0 || policy_ != SCHED_OTHER)
            return;
        sched_param lowest{};
        lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
        raised_ = pthread_setschedparam(self_, SCHED_FIFO, &lowest) == 0;
    }
    ~RealTimeWhileOpening()
    {
        if (raised_)
            pthread_setschedparam(self_, policy_, &own_);
    }
    RealTimeWhileOpening(const RealTimeWhileOpening&) = delete;
    RealTimeWhileOpening& operator=(const RealTimeWhileOpening&) = delete;

private:
    const pthread_t self_ = pthread_self();
    int policy_ = SCHED_OTHER;
    sched_param own_{};
    bool raised_ = false;
};

} // namespace

int openAlsaPlayback(snd_pcm_t*& pcm, const std::string& name)
{
    const RealTimeWhileOpening realTime;
    const int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0)
        pcm = nullptr;
    return err;
}

} // namespace tonkel
