#include "app/program_icon.h"

#include <QImage>
#include <QString>

#include <cstdio>

// Writes the program's icon as a PNG file for the desktop's icon theme, so
// that the menu shows the very picture the windows carry.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!tonkel::programIconImage().save(path, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
