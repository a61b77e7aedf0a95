/*
 * Builds the windows' fonts, taking the enum's numeric value as the pixel size.
 */
#include "app/ui_font.h"

namespace tonkel {

QFont uiFont(UiFontSize size, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(size));
    font.setBold(bold);
    return font;
}

} // namespace tonkel
