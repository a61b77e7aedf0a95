#pragma once

#include <array>
#include <cstdint>

namespace tonkel {

// The program's icon, 32 x 32 in 16 colours: a black chip in a dual-in-line
// package on the diagonal, with yellow pins. Each front end turns it into
// its platform's icon.
struct IconPicture {
    static constexpr int Size = 32;
    struct Colour {
        std::uint8_t red, green, blue, alpha;
    };
    // The classic VGA palette; index 0 is the transparent background.
    std::array<Colour, 16> palette;
    // Row by row from the top, one palette index per pixel.
    std::array<std::uint8_t, Size * Size> pixels;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * Size + x)]; }
};

const IconPicture& programIconPicture();

} // namespace tonkel
