#include "support/player_tap.h"

#include "support/sound_server.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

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

bool holdsExactly(const std::vector<std::int16_t>& written, const std::vector<ToneStep>& steps,
                  const ToneTrackSettings& settings)
{
    const std::vector<std::int16_t> expected = expectedTones(steps, settings);
    if (written.size() < expected.size())
        return false;
    // The same tolerance as in following a recording: a long double sine
    // may round differently from the player's in the last bit.
    const auto close = [](std::int16_t a, std::int16_t b) { return std::abs(int{a} - int{b}) <= 1; };
    return std::equal(expected.begin(), expected.end(), written.begin(), close) &&
           std::all_of(written.begin() + static_cast<std::ptrdiff_t>(expected.size()), written.end(),
                       [](std::int16_t s) { return s == 0; });
}

} // namespace tonkel::test
