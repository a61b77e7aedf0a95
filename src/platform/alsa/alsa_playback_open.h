#pragma once

#include <alsa/asoundlib.h>

#include <string>

namespace tonkel {

// Opens the ALSA device `name` for playback, without waiting for a busy
// one: a device held elsewhere (a card held by our own paused stream, say)
// is one we cannot have. 0, or ALSA's negative error code.
//
// The sound servers' ALSA plugins start threads of their own while the
// device opens, at the opening thread's scheduling. PipeWire's plugin hands
// each quantum to the server from such a thread: at normal priority, with
// the processors busy, it comes late now and then, and the server plays
// the cycle without our stream (a jump of a quantum or two inside a tone,
// heard alike by every recorder on the sink). So the threads PipeWire's
// plugin started in the open are put at the lowest real-time priority
// where the system grants one, ahead of every normal thread and behind the
// server's own. PulseAudio's plugin keeps what its server has buffered
// (the whole ring) and needs no such help; at real-time priority its
// thread cost more CPU, so it and the opening thread keep their own.
int openAlsaPlayback(snd_pcm_t*& pcm, const std::string& name);

} // namespace tonkel
