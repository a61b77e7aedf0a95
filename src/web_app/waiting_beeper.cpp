/*
 * Hands each tone to the shared wait queue, copying its numbers for a deferred run.
 */
#include "web_app/waiting_beeper.h"

#include "web_app/waiting_calls.h"

namespace tonkel {

void WaitingBeeper::beep(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    waits_.run(WaitingCalls::Kind::Beep, [this, frequencyHz, durationMs] { beeper_.beep(frequencyHz, durationMs); });
}

} // namespace tonkel
