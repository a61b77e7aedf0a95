#pragma once

#include <alsa/asoundlib.h>

#include <string>

namespace tonkel {

// Opens the ALSA device `name` for playback, without waiting for a busy
// one: a device held elsewhere (a card held by our own paused stream, say)
// is one we cannot have. 0, or ALSA's negative error code.
//
// The sound servers' ALSA plugins start a thread of their own while the
// device opens, and it takes on the opening thread's scheduling. PipeWire's
// plugin hands each quantum to the server from that thread: at normal
// priority, with the processors busy, it comes late now and then, and the
// server plays the cycle without our stream (a jump of a quantum or two
// inside a tone, heard alike by every recorder on the sink). So the device
// is opened at the lowest real-time priority where the system grants one,
// which puts those threads ahead of every normal thread and behind the
// server's own, and the opening thread goes back to its own scheduling
// right after. Where none is granted, nothing changes.
int openAlsaPlayback(snd_pcm_t*& pcm, const std::string& name);

} // namespace tonkel
