#include "design/program_icon_picture.h"

#include <cmath>
#include <numbers>

namespace tonkel {
namespace {

constexpr std::uint8_t Transparent = 0;
constexpr std::uint8_t Yellow = 11;
constexpr std::uint8_t Grey = 8;
constexpr std::uint8_t Black = 15;

IconPicture draw()
{
    IconPicture icon{};
    icon.palette = {{{0, 0, 0, 0},       {128, 0, 0, 255},   {0, 128, 0, 255},   {128, 128, 0, 255},
                     {0, 0, 128, 255},   {128, 0, 128, 255}, {0, 128, 128, 255}, {192, 192, 192, 255},
                     {128, 128, 128, 255}, {255, 0, 0, 255}, {0, 255, 0, 255},   {255, 255, 0, 255},
                     {0, 0, 255, 255},   {255, 0, 255, 255}, {0, 255, 255, 255}, {0, 0, 0, 255}}};
    icon.pixels.fill(Transparent);

    // Each pixel centre in chip coordinates: u along the diagonal from the
    // bottom left to the top right, v across it.
    for (int y = 0; y < IconPicture::Size; ++y) {
        for (int x = 0; x < IconPicture::Size; ++x) {
            const double dx = x + 0.5 - 16.0;
            const double dy = y + 0.5 - 16.0;
            const double u = (dx - dy) / std::numbers::sqrt2;
            const double v = (dx + dy) / std::numbers::sqrt2;
            const bool body = std::abs(u) <= 14.0 && std::abs(v) <= 5.0;
            // Seven pins a side, two units wide on a pitch of four.
            const bool pin = std::abs(v) > 5.0 && std::abs(v) <= 8.0 && std::abs(u) <= 13.0 &&
                             std::fmod(u + 13.0, 4.0) < 2.0;
            const bool notch = std::hypot(u + 11.5, v) <= 1.6;
            std::uint8_t& pixel = icon.pixels[static_cast<std::size_t>(y * IconPicture::Size + x)];
            if (notch)
                pixel = Grey;
            else if (body)
                pixel = Black;
            else if (pin)
                pixel = Yellow;
        }
    }
    return icon;
}

} // namespace

const IconPicture& programIconPicture()
{
    static const IconPicture icon = draw();
    return icon;
}

} // namespace tonkel
