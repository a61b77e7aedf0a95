// The least a Qt 6 Widgets program does to show a window: the yardstick of
// bench/run-startup.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt"));
    window.resize(300, 200);
    window.show();
    return QApplication::exec();
}
