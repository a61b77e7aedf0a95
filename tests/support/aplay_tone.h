#pragma once

#include "support/heard_playback.h"

#include <QTemporaryDir>

#include <optional>
#include <string>

namespace tonkel::test {

class SoundServer;

// What the server does to a plain ALSA program in the same minutes: aplay
// plays a continuous 2 s tone of 1000 Hz (256-frame periods, a 2048-frame
// buffer, mono s16 at `rate`), recorded from the sink by two recorders as
// a player's playbacks are.
class AplayTone {
public:
    AplayTone(int rate, double amplitude);
    std::size_t frames() const { return frames_; }
    // Plays it once on `server` and says how the sink played it, or nothing
    // where aplay or the recorders failed.
    std::optional<std::vector<std::vector<std::int16_t>>> playAndRecord(SoundServer& server) const;
    // Plays it once and says, for a NOTE line, how a listener heard it.
    std::string heardOn(SoundServer& server) const;

private:
    int rate_;
    std::size_t frames_;
    QTemporaryDir dir_;
    QString file_;
};

} // namespace tonkel::test
