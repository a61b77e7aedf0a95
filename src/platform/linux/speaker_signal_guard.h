#pragma once

#include <cstdint>

namespace tonkel {

// A tone on the PC speaker goes on after the process has gone. These keep a
// signal that ends the program (SIGINT, SIGTERM, SIGHUP) from leaving one
// sounding: while a tone is marked as sounding, the handler writes "tone
// off" to the device before the signal takes its default course.
namespace speaker_signal_guard {

// Takes over those of the three signals that still have their default
// action; an ignored or otherwise handled signal is left as it is. Safe to
// call more than once.
void install();

// Marks `fd` as sounding. Call before the tone is switched on, so that no
// moment exists where it sounds unguarded.
void toneStarting(int fd);
// Call after the tone has been switched off.
void toneEnded();

// Writes one tone event of `frequencyHz` (0 = off) to `fd`; true when the
// device took it. Async-signal-safe.
bool writeTone(int fd, std::int32_t frequencyHz);

} // namespace speaker_signal_guard

} // namespace tonkel
