#pragma once

#include <QValidator>

namespace tonkel {

// An entry's rules for whatever is typed or pasted into it: letters become
// capitals, and it holds at most `maxCharacters` characters. Of an
// insertion that would make it longer, only what fits is kept, as a
// length-limited entry does with a paste.
class PatternEntryValidator final : public QValidator {
public:
    PatternEntryValidator(int maxCharacters, QObject* parent)
        : QValidator(parent), maxCharacters_(maxCharacters) {}
    State validate(QString& input, int& pos) const override;

private:
    int maxCharacters_;
};

} // namespace tonkel
