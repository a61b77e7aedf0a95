#pragma once

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

namespace tonkel::test {

// Keeps what a player writes to ALSA, on its way to the sound server: a
// player that opens pcmName() plays to "default" through ALSA's "tee"
// plugin, which copies every frame written into a file. Each stream opened
// on it starts the file afresh.
//
// Where the sink played a tone disturbed while the tap holds every tone
// exactly and the player never ran dry, the server lost it after the
// player's writes.
class PlayerTap {
public:
    PlayerTap();
    std::string pcmName() const;
    // What the last stream wrote, as signed 16-bit samples (mono).
    std::vector<std::int16_t> written() const;

private:
    QTemporaryDir dir_;
};

} // namespace tonkel::test
