#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <vector>

namespace tonkel::test {

// An ALSA playback device in the test's hands, behind the ALSA calls the
// wave output makes: a test program that links this file opens it for
// every PCM name. It plays only when told, so a test can make it run dry
// at the moment it wants and see which frames would have been heard.
//
// Like a sound server's plugin, its descriptor is ready while it is
// prepared or running, whether or not it has room, and never once it has
// run dry; a prepare can leave it without room until the server asks for
// data (`roomAfterPrepare`), and it can run dry just as the stream asks
// it for room to write (`dryAtNextWrite`).
struct FakeAlsaPcm {
    // Set by the test.
    std::int64_t periodFrames = 256;
    std::int64_t ringFrames = 1024;
    bool canPause = true;
    bool roomAfterPrepare = true;
    bool dryAtNextWrite = false;

    // What happened.
    snd_pcm_state_t state = SND_PCM_STATE_OPEN;
    std::vector<std::int16_t> held;  // written, not yet played
    std::vector<std::int16_t> heard; // played, in order
    int prepares = 0;
    int opens = 0;

    // Plays up to `frames` of what it holds.
    void play(std::int64_t frames);
    // Plays all it holds and runs dry.
    void runDry();
    // Runs dry without playing what it holds, as PipeWire's plugin may
    // right after a resume.
    void sayDry() { setState(SND_PCM_STATE_XRUN); }
    void giveRoom() { noRoom = false; }

    std::int64_t room() const;
    void setState(snd_pcm_state_t now);
    bool noRoom = false;
    int descriptors[2] = {-1, -1}; // a pipe: its read end is the descriptor
    bool signalled = false;        // a byte waits in the pipe
};

// The one device the fake opens, fresh for each test.
FakeAlsaPcm& fakeAlsaPcm();
void resetFakeAlsaPcm();

} // namespace tonkel::test
