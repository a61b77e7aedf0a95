#include "app/program_icon.h"

#include <cmath>
#include <numbers>

namespace tonkel {
namespace {

// The sixteen colours of the classic VGA palette; index 0 doubles as the
// transparent background.
QList<QRgb> sixteenColours()
{
    return {qRgba(0, 0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
            qRgb(0, 0, 128),         qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
            qRgb(128, 128, 128),     qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
            qRgb(0, 0, 255),         qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(0, 0, 0)};
}

constexpr int Transparent = 0;
constexpr int Yellow = 11;
constexpr int Grey = 8;
constexpr int Black = 15;

} // namespace

QImage programIconImage()
{
    QImage image(32, 32, QImage::Format_Indexed8);
    image.setColorTable(sixteenColours());
    image.fill(Transparent);

    // Each pixel centre in chip coordinates: u along the diagonal from the
    // bottom left to the top right, v across it.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16.0;
            const double dy = y + 0.5 - 16.0;
            const double u = (dx - dy) / std::numbers::sqrt2;
            const double v = (dx + dy) / std::numbers::sqrt2;
            const bool body = std::abs(u) <= 14.0 && std::abs(v) <= 5.0;
            // Seven pins a side, two units wide on a pitch of four.
            const bool pin = std::abs(v) > 5.0 && std::abs(v) <= 8.0 && std::abs(u) <= 13.0 &&
                             std::fmod(u + 13.0, 4.0) < 2.0;
            const bool notch = std::hypot(u + 11.5, v) <= 1.6;
            if (notch)
                image.setPixel(x, y, Grey);
            else if (body)
                image.setPixel(x, y, Black);
            else if (pin)
                image.setPixel(x, y, Yellow);
        }
    }
    return image;
}

QIcon programIcon() { return QIcon(QPixmap::fromImage(programIconImage())); }

} // namespace tonkel
