#include "support/player_tap.h"

#include "support/sound_server.h"

#include <QFile>

namespace tonkel::test {

PlayerTap::PlayerTap() = default;

std::string PlayerTap::pcmName() const
{
    // The temporary directory's path has no quote or comma in it.
    return "tee:default,'" + dir_.filePath(QStringLiteral("written.raw")).toStdString() + "',raw";
}

std::vector<std::int16_t> PlayerTap::written() const
{
    QFile file(dir_.filePath(QStringLiteral("written.raw")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return samplesS16(file.readAll());
}

} // namespace tonkel::test
