#pragma once

#include "platform/toolkit/dialogs.h"

#include <functional>
#include <vector>

namespace tonkel::test {

// Records every box the program shows and answers it with OK at once.
// `whileOpen` runs while a box is "open", to let time pass under it.
class RecordingDialogs final : public Dialogs {
public:
    enum class Kind { MessageBox, Message, Error };
    struct Shown {
        Kind kind;
        QString text;
        QString title;
        MessageButtons buttons;
        MessageIcon icon;
    };

    MessageResult messageBox(const QString& text, const QString& title, MessageButtons buttons,
                             MessageIcon icon) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;

    std::vector<Shown> shown;
    std::function<void(const Shown&)> whileOpen;

    QStringList texts() const;

private:
    void record(Shown box);
};

} // namespace tonkel::test
