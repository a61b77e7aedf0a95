#include "app/program_application.h"

#include <QIconEngine>
#include <QPainter>
#include <QProxyStyle>

namespace tonkel {
namespace {

// A picture of the style's, fetched from the style when first drawn.
class StylePictureOnFirstUse final : public QIconEngine {
public:
    StylePictureOnFirstUse(const QStyle& style, QStyle::StandardPixmap which)
        : style_(style), which_(which)
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        picture().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture().actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new StylePictureOnFirstUse(style_, which_); }

private:
    const QIcon& picture()
    {
        if (!fetched_) {
            picture_ = style_.standardIcon(which_);
            fetched_ = true;
        }
        return picture_;
    }
    const QStyle& style_;
    QStyle::StandardPixmap which_;
    QIcon picture_;
    bool fetched_ = false;
};

// The platform's style, with one change of when, not what: a menu bar asks,
// as it is made, for the picture of the button that shows the items it has
// no room for. The style finds that picture as a file, and Qt then loads
// every image-format plugin to learn the file's format, some milliseconds
// before the window can be shown, for a button that shows only when the
// menu bar runs out of room. The picture is fetched when it is first drawn.
class ProgramStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new StylePictureOnFirstUse(*baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

ProgramApplication::ProgramApplication(int argc, char* argv[])
    : name_(argc > 0 && argv[0] ? QByteArray(argv[0]) : QByteArrayLiteral("tonkel")),
      argv_{name_.data(), nullptr},
      qt_(argc_, argv_)
{
    // The program ends only through "Beenden" or the close of its window.
    QApplication::setQuitOnLastWindowClosed(false);
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tonkel.Tonkel"));
    QApplication::setStyle(new ProgramStyle);
}

} // namespace tonkel
