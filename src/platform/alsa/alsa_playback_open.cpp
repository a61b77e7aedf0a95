#include "platform/alsa/alsa_playback_open.h"

#include <dirent.h>
#include <sched.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tonkel {

namespace {

std::vector<pid_t> threadsOfThisProcess()
{
    std::vector<pid_t> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ids.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
        closedir(dir);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Whether `pcm` is PipeWire's plugin, by the description it gives of itself.
bool isPipeWirePlugin(snd_pcm_t* pcm)
{
    snd_output_t* out = nullptr;
    if (snd_output_buffer_open(&out) < 0)
        return false;
    snd_pcm_dump(pcm, out);
    char* text = nullptr;
    const std::size_t length = snd_output_buffer_string(out, &text);
    const std::string description(text ? text : "", text ? length : 0);
    snd_output_close(out);
    return description.find("PipeWire") != std::string::npos;
}

// Puts the threads started since `before` at the lowest real-time priority,
// where they run at normal priority and the system allows it.
void raiseThreadsStartedSince(const std::vector<pid_t>& before)
{
    sched_param lowest{};
    lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
    for (pid_t id : threadsOfThisProcess())
        if (!std::binary_search(before.begin(), before.end(), id) && sched_getscheduler(id) == SCHED_OTHER)
            sched_setscheduler(id, SCHED_FIFO, &lowest);
}

} // namespace

int openAlsaPlayback(snd_pcm_t*& pcm, const std::string& name)
{
    const std::vector<pid_t> before = threadsOfThisProcess();
    const int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        pcm = nullptr;
        return err;
    }
    if (isPipeWirePlugin(pcm))
        raiseThreadsStartedSince(before);
    return err;
}

} // namespace tonkel
