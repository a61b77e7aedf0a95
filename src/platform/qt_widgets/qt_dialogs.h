#pragma once

#include "platform/dialogs.h"

namespace tonkel {

// Real modal boxes through QMessageBox, owned by the active window.
class QtDialogs final : public Dialogs {
public:
    MessageResult messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons, MessageIcon icon) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
};

} // namespace tonkel
