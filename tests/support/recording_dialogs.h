#pragma once

#include "platform/dialogs.h"

#include <functional>
#include <string>
#include <vector>

namespace tonkel::test {

// Records every box the program shows and answers it with OK at once.
// `whileOpen` runs while a box is "open", to let time pass under it.
class RecordingDialogs final : public Dialogs {
public:
    enum class Kind { MessageBox, Message, Error };
    struct Shown {
        Kind kind;
        std::string text;
        std::string title;
        MessageButtons buttons;
        MessageIcon icon;
    };

    MessageResult messageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                             MessageIcon icon) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;

    // What the plain message dialog and the error display show as their
    // title: the application's.
    std::string applicationTitle = "tonkel";
    std::vector<Shown> shown;
    std::function<void(const Shown&)> whileOpen;

    std::vector<std::string> texts() const;

private:
    void record(Shown box);
};

} // namespace tonkel::test
