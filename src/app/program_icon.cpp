/*
 * Copies the icon's palette picture pixel by pixel into an indexed image, and wraps that as the
 * icon the windows use.
 */
#include "app/program_icon.h"

#include "design/program_icon_picture.h"

namespace tonkel {

QImage programIconImage()
{
    const IconPicture& picture = programIconPicture();
    QImage image(IconPicture::Size, IconPicture::Size, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const IconPicture::Colour& c : picture.palette)
        colours.append(qRgba(c.red, c.green, c.blue, c.alpha));
    // The table goes in before the pixels, because setPixel rejects an index the colour table
    // lacks.
    image.setColorTable(colours);
    for (int y = 0; y < IconPicture::Size; ++y) {
        for (int x = 0; x < IconPicture::Size; ++x)
            image.setPixel(x, y, picture.at(x, y));
    }
    return image;
}

QIcon programIcon() { return QIcon(QPixmap::fromImage(programIconImage())); }

} // namespace tonkel
