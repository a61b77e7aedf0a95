/*
 * Passes each tone to the page's script and awaits the promise it returns.
 */
#include "platform/web/web_beeper.h"

#include <emscripten/emscripten.h>

namespace {

// Integers arrive in JavaScript as signed; the unsigned shift by 0 turns -1 back into 4294967295.
EM_ASYNC_JS(void, tonkelWebBeep, (std::uint32_t frequencyHz, std::uint32_t durationMs, int frameRate), {
    await globalThis['TonkelAudio'].beep(frequencyHz >>> 0, durationMs >>> 0, frameRate);
});

} // namespace

namespace tonkel {

void WebBeeper::beep(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    tonkelWebBeep(frequencyHz, durationMs, frameRate_);
}

} // namespace tonkel
