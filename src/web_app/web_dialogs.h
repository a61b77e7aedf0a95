#pragma once

#include "platform/dialogs.h"

namespace tonkel {

class WaitingCalls;

// The application's boxes as the page's modal dialogs. Each waits (the module
// suspends) until the user has closed its box; one asked for while another
// wait is under way shows after it.
class WebDialogs final : public Dialogs {
public:
    explicit WebDialogs(WaitingCalls& waits) : waits_(waits) {}

    MessageResult messageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                             MessageIcon icon) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;

private:
    WaitingCalls& waits_;
};

// The title of the boxes that show no title of their own: the program's
// file name, as a desktop shows it where the program sets no title.
inline constexpr const char* WebApplicationTitle = "tonkel";

} // namespace tonkel
