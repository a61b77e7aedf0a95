// The page of the recorded-playback tests: the core's sound-card and Beep
// players on the Web Audio platform (WebClock, WebAudioWaveOutput,
// WebBeeper), driven from the test through a few exports. It logs what the
// stream was filled with, so that the test can compare the recording with
// the synthesiser's samples for exactly those buffers.
#include "platform/dialogs.h"
#include "platform/port_io.h"
#include "platform/web/web_audio_wave_output.h"
#include "platform/web/web_beeper.h"
#include "platform/web/web_clock.h"
#include "soundcard/sine_synth.h"
#include "soundcard/sound_card_player.h"
#include "speaker/beep_player.h"
#include "speaker/timer_chip_player.h"

#include <emscripten/emscripten.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace tonkel;

// Answers each box at once with Ok, so no run waits for a user. Only the latest text is kept; an
// earlier one is overwritten.
class NoteDialogs final : public Dialogs {
public:
    MessageResult messageBox(const std::string& text, const std::string&, MessageButtons, MessageIcon) override
    {
        note(text);
        return MessageResult::Ok;
    }
    void showMessage(const std::string& text) override { note(text); }
    void showError(const std::string& text) override { note(text); }
    std::string last;

private:
    void note(const std::string& text) { last = text; }
};

// Satisfies the timer-chip player's need for ports without touching hardware: reads give 0 and
// writes are dropped.
class NoPorts final : public PortIo {
public:
    std::uint8_t in(std::uint16_t) override { return 0; }
    void out(std::uint16_t, std::uint8_t) override {}
};

struct Fill {
    std::int32_t filledCount;
    std::int32_t frequency;
};

// The players are constructed from the members declared above them, so the order of declaration
// must stay: C++ initialises members in that order and destroys them in reverse.
struct Page {
    WebClock clock;
    WebAudioWaveOutput waveOutput;
    WebBeeper beeper;
    NoteDialogs dialogs;
    NoPorts ports;
    TonePattern pattern;
    SoundCardPlayer soundCard{pattern, waveOutput, clock, dialogs};
    TimerChipPlayer timerChip{pattern, ports, clock};
    BeepPlayer beepPlayer{pattern, beeper, timerChip, clock, SpeakerAccess::BeepService};
    // Grows over the whole life of the page: a new run does not clear it, so its entries follow
    // those of earlier runs.
    std::vector<Fill> fills;
    bool beepsDone = false;
    // For the CPU bench: the samples of each tone's first second, made once
    // and then copied, so that what is measured is the platform's part.
    bool fromTable = false;
    std::map<std::int32_t, std::vector<std::int16_t>> tables;

    bool fillFromTable(const FillCall& call, std::int16_t* samples, std::int32_t& count)
    {
        auto& table = tables[pattern.soundingFrequency];
        // operator[] has just inserted an empty vector if this frequency is new, so empty means
        // not yet made.
        if (table.empty()) {
            table.resize(11025);
            writeSine(table.data(), 11025, 0, 11025, pattern.soundingFrequency);
        }
        // The buffer's place in the stream, which presumes that all buffers have the same count. A
        // tone of whole hertz repeats after 11025 samples, hence the modulo below: buffer 50 of
        // 256 samples starts at 12800, which reads the table from 1775.
        const auto first = static_cast<std::uint32_t>(call.filledCount) * static_cast<std::uint32_t>(count);
        for (std::int32_t i = 0; i < count; ++i)
            samples[i] = table[(first + static_cast<std::uint32_t>(i)) % 11025];
        return true;
    }

    Page()
    {
        waveOutput.onFillBuffer = [this](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
            // Logged before the fill, with the frequency set at that moment, whichever way the
            // samples are then made.
            fills.push_back({call.filledCount, pattern.soundingFrequency});
            if (fromTable)
                return fillFromTable(call, samples, count);
            return soundCard.fillBuffer(call, samples, count);
        };
        soundCard.streamStartTimer().setOnTimer([this] { soundCard.startStream("0"); });
        soundCard.slotTimer().setOnTimer([this] { soundCard.beginNextSlot(); });
        beepPlayer.startTimer().setOnTimer([this] {
            beepPlayer.play();
            // Set only once play() has returned, so a test that polls it does not see 1 while the
            // beeps are still going.
            beepsDone = true;
        });
    }

    // What a Start does before it arms its output.
    void read(int a, int b, int c, const char* text, int passes)
    {
        pattern.text = text;
        // Slots count from 1, characters from 0. The text must have at least eight characters, as
        // the loop does not look for its end. With a = 440 and b = 880, "AB_A" at the start gives
        // slots 1 to 4 the values 440, 880, 0 and 440.
        for (int k = 1; k <= 8; ++k) {
            const char letter = text[k - 1];
            pattern.slotFrequency[k] = letter == 'A' ? a : letter == 'B' ? b : letter == 'C' ? c : 0;
        }
        pattern.passes = passes;
        pattern.slotInPass = 0;
        pattern.passesCounted = 0;
        pattern.soundingFrequency = 0;
        soundCard.resumeStream();
    }
};

// Set by main(); the exports use it unchecked, so none may be called before that.
Page* page = nullptr;

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void sound_test_play(int a, int b, int c, const char* pattern, int passes)
{
    page->read(a, b, c, pattern, passes);
    page->soundCard.startSlots();
}

EMSCRIPTEN_KEEPALIVE void sound_test_beep(int a, int b, int c, const char* pattern, int passes)
{
    page->read(a, b, c, pattern, passes);
    // Must follow read(), which resumes the stream.
    page->soundCard.pauseStream();
    // Cleared before the start is scheduled, so the end of an earlier run is not taken for this
    // one's.
    page->beepsDone = false;
    page->beepPlayer.scheduleStart();
}

EMSCRIPTEN_KEEPALIVE void sound_test_use_table(int on) { page->fromTable = on != 0; }
EMSCRIPTEN_KEEPALIVE int sound_test_beeps_done() { return page->beepsDone ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int sound_test_playing() { return page->soundCard.slotTimer().isEnabled() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int sound_test_paused() { return page->waveOutput.isPaused() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int sound_test_active() { return page->waveOutput.isActive() ? 1 : 0; }
// The pointer is into the stored string, so copy the text before another message replaces it.
EMSCRIPTEN_KEEPALIVE const char* sound_test_message() { return page->dialogs.last.c_str(); }
EMSCRIPTEN_KEEPALIVE int sound_test_fill_count() { return static_cast<int>(page->fills.size()); }
// The index must be from 0 to sound_test_fill_count() - 1; it is not checked.
EMSCRIPTEN_KEEPALIVE int sound_test_fill_index(int i) { return page->fills[static_cast<std::size_t>(i)].filledCount; }
EMSCRIPTEN_KEEPALIVE int sound_test_fill_frequency(int i) { return page->fills[static_cast<std::size_t>(i)].frequency; }
EMSCRIPTEN_KEEPALIVE double sound_test_now() { return static_cast<double>(page->clock.now().count()); }

// The synthesiser's samples for one buffer: what the recording must hold.
EMSCRIPTEN_KEEPALIVE void sound_test_expected(std::int16_t* out, int count, int first, int frequency)
{
    writeSine(out, count, first, 11025, frequency);
}

} // extern "C"

int main()
{
    // On the heap and never deleted, because the timers and exports use it after main() has ended;
    // the call below keeps the runtime alive for them.
    page = new Page;
    emscripten_exit_with_live_runtime();
}
