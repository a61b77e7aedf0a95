#pragma once

#include "platform/toolkit/dialogs.h"

namespace tonkel {

// Real modal boxes through QMessageBox, owned by the active window.
class QtDialogs final : public Dialogs {
public:
    MessageResult messageBox(const QString& text, const QString& title,
                             MessageButtons buttons, MessageIcon icon) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
};

} // namespace tonkel
