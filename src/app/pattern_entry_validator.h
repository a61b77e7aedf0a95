#pragma once

#include <QValidator>

namespace tonkel {

// The pattern entry's rules for whatever is typed or pasted: letters become
// capitals, and it holds at most eight characters. Of an insertion that
// would make it longer, only what fits is kept, as a length-limited entry
// does with a paste.
class PatternEntryValidator final : public QValidator {
public:
    static constexpr int MaxCharacters = 8;

    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace tonkel
