#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tonkel::test {

// A playback as a listener hears it in a recording of the sink: how long it
// sounds from its first sound to its last, and the silences inside it. A
// playback that sounds shorter or longer than its tones, or falls silent in
// between, is heard wrong whatever the reason, a server's lost cycle as much
// as a player's gap.
struct HeardPlayback {
    // A stretch of HoleFrames or more exact zeros between the first sound
    // and the last.
    struct Hole {
        std::size_t at; // from the first sound
        std::size_t length;
    };
    bool heard = false;
    std::size_t first = 0; // the first sample that is not zero
    std::size_t last = 0;  // the last one
    std::vector<Hole> holes;

    std::size_t length() const { return heard ? last - first + 1 : 0; }
    // Heard as `expectedFrames` long to within `toleranceFrames`, with no
    // hole inside.
    bool asLongAs(std::size_t expectedFrames, std::size_t toleranceFrames) const;
    // "1998.2 ms, 1 hole (240 frames)" at `rate`.
    std::string describe(int rate) const;
};

// A sine of ours never has this many exact zeros in a row.
constexpr std::size_t HoleFrames = 16;

HeardPlayback hearPlayback(const std::vector<std::int16_t>& recording);

// Whether the sink played it wrong: every recorder heard it wrong (one that
// alone did lost frames on its own way).
bool sinkHeardWrong(const std::vector<std::vector<std::int16_t>>& recordings,
                    std::size_t expectedFrames, std::size_t toleranceFrames);

} // namespace tonkel::test
