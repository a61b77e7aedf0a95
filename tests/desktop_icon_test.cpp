#include "app/program_icon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace tonkel {
namespace {

enum class Paint { None, Black, Yellow, Grey, Other };

const char* name(Paint p)
{
    switch (p) {
    case Paint::None: return "none";
    case Paint::Black: return "black";
    case Paint::Yellow: return "yellow";
    case Paint::Grey: return "grey";
    default: return "other";
    }
}

Paint classify(QRgb pixel)
{
    if (qAlpha(pixel) < 128)
        return Paint::None;
    const QColor c = QColor::fromRgb(pixel);
    struct Known {
        Paint paint;
        QColor colour;
    };
    const Known known[] = {{Paint::Black, Qt::black}, {Paint::Yellow, QColor(255, 255, 0)},
                           {Paint::Grey, QColor(128, 128, 128)}};
    for (const Known& k : known) {
        if (std::abs(c.red() - k.colour.red()) < 48 && std::abs(c.green() - k.colour.green()) < 48 &&
            std::abs(c.blue() - k.colour.blue()) < 48)
            return k.paint;
    }
    return Paint::Other;
}

// The scalable icon of the desktop theme is drawn by hand to the design of
// the program's icon. Rendered nine times larger, the pixel at the centre of
// each 9 x 9 block sits where the program samples its own pixel, so both
// pictures must show the same paint there.
TEST(DesktopIcon, ScalableIconShowsTheProgramIconsDesign)
{
    QSvgRenderer svg(QStringLiteral(TONKEL_SCALABLE_ICON));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 32, 32));

    constexpr int Scale = 9;
    QImage large(32 * Scale, 32 * Scale, QImage::Format_ARGB32);
    large.fill(Qt::transparent);
    {
        QPainter painter(&large);
        svg.render(&painter);
    }

    const QImage icon = programIconImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    int differing = 0;
    int painted = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Paint expected = classify(icon.pixel(x, y));
            const Paint drawn = classify(large.pixel(x * Scale + Scale / 2, y * Scale + Scale / 2));
            ASSERT_NE(expected, Paint::Other) << x << "," << y;
            if (expected != Paint::None)
                ++painted;
            if (drawn != expected && ++differing <= 10) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": the program's icon is "
                              << name(expected) << ", the scalable icon " << name(drawn);
            }
        }
    }
    EXPECT_GT(painted, 200);
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace tonkel
