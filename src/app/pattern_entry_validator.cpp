#include "app/pattern_entry_validator.h"

#include <QList>

#include <algorithm>

namespace tonkel {

QValidator::State PatternEntryValidator::validate(QString& input, int& pos) const
{
    // Work in whole characters (code points), not UTF-16 units.
    QList<uint> chars = input.toUcs4();
    const qsizetype cursorChars = QStringView(input).left(pos).toUcs4().size();
    qsizetype cursor = cursorChars;

    // The inserted text ends at the cursor: drop its tail until it fits.
    qsizetype excess = chars.size() - maxCharacters_;
    if (excess > 0) {
        const qsizetype drop = std::min(excess, cursor);
        chars.remove(cursor - drop, drop);
        cursor -= drop;
        excess -= drop;
        if (excess > 0)
            chars.resize(maxCharacters_);
    }
    // One character for one: a capital that would need two (ß) is not made.
    for (uint& c : chars)
        c = QChar::toUpper(c);

    input = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
    pos = static_cast<int>(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), cursor).size());
    return Acceptable;
}

} // namespace tonkel
