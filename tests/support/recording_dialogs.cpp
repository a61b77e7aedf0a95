#include "support/recording_dialogs.h"

#include "platform/toolkit/application.h"

#include <QStringList>

namespace tonkel::test {

MessageResult RecordingDialogs::messageBox(const QString& text, const QString& title,
                                           MessageButtons buttons, MessageIcon icon)
{
    record({Kind::MessageBox, text, title, buttons, icon});
    return MessageResult::Ok;
}

void RecordingDialogs::showMessage(const QString& text)
{
    record({Kind::Message, text, applicationTitle(), MessageButtons::Ok, MessageIcon::None});
}

void RecordingDialogs::showError(const QString& text)
{
    record({Kind::Error, text, applicationTitle(), MessageButtons::Ok, MessageIcon::Error});
}

void RecordingDialogs::record(Shown box)
{
    shown.push_back(box);
    if (whileOpen)
        whileOpen(shown.back());
}

QStringList RecordingDialogs::texts() const
{
    QStringList result;
    for (const auto& box : shown)
        result << box.text;
    return result;
}

} // namespace tonkel::test
