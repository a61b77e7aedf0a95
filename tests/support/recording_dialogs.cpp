/*
 * Turns each kind of box into a Shown entry through record(), which runs the whileOpen hook before
 * the program's call returns.
 */
#include "support/recording_dialogs.h"

namespace tonkel::test {

MessageResult RecordingDialogs::messageBox(const std::string& text, const std::string& title,
                                           MessageButtons buttons, MessageIcon icon)
{
    record({Kind::MessageBox, text, title, buttons, icon});
    return MessageResult::Ok;
}

void RecordingDialogs::showMessage(const std::string& text)
{
    record({Kind::Message, text, applicationTitle, MessageButtons::Ok, MessageIcon::None});
}

void RecordingDialogs::showError(const std::string& text)
{
    record({Kind::Error, text, applicationTitle, MessageButtons::Ok, MessageIcon::Error});
}

void RecordingDialogs::record(Shown box)
{
    // Stored before the hook runs, so code inside the hook already finds this box in `shown`. An
    // unset hook is passed over.
    shown.push_back(box);
    if (whileOpen)
        whileOpen(shown.back());
}

std::vector<std::string> RecordingDialogs::texts() const
{
    std::vector<std::string> result;
    for (const auto& box : shown)
        result.push_back(box.text);
    return result;
}

} // namespace tonkel::test
