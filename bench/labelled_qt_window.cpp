// A bare Qt 6 window with one line of text: what showing any text costs
// before the window can be mapped (fontconfig, a font, its metrics), the
// second yardstick of bench/run-startup.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt"));
    auto* label = new QLabel(QStringLiteral("Frequenz A"), &window);
    label->adjustSize();
    window.resize(300, 200);
    window.show();
    return QApplication::exec();
}
