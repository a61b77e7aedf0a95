/*
 * Turns each request into a modal QMessageBox and the button pressed back into a MessageResult.
 * The three public methods all go through runBox(), which blocks in exec() until the user answers;
 * showMessage() and showError() drop the result, since OK is their only button. Body and title
 * both arrive as UTF-8, but only the body has its line breaks converted.
 */
#include "platform/qt_widgets/qt_dialogs.h"

#include "platform/qt/application_title.h"
#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QMessageBox>

namespace tonkel {

namespace {

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

// Anything but Cancel, Yes or No counts as Ok, so a button added to toQt() needs its own case
// here.
MessageResult fromQt(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return MessageResult::Cancel;
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    default: return MessageResult::Ok;
    }
}

// Message texts may break lines the Windows way, with a lone carriage return.
QString displayText(const std::string& utf8)
{
    QString text = toQString(utf8);
    // Pairs go first: if lone carriage returns were replaced before them, "a\r\nb" would show two
    // line breaks instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

MessageResult runBox(const std::string& text, const QString& title, MessageButtons buttons,
                     MessageIcon icon)
{
    QMessageBox box(toQt(icon), title, displayText(text), toQt(buttons),
                    QApplication::activeWindow());
    // By default Qt guesses the format and would render a text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    return fromQt(box.exec());
}

} // namespace

MessageResult QtDialogs::messageBox(const std::string& text, const std::string& title,
                                    MessageButtons buttons, MessageIcon icon)
{
    return runBox(text, toQString(title), buttons, icon);
}

void QtDialogs::showMessage(const std::string& text)
{
    runBox(text, applicationTitle(), MessageButtons::Ok, MessageIcon::None);
}

void QtDialogs::showError(const std::string& text)
{
    runBox(text, applicationTitle(), MessageButtons::Ok, MessageIcon::Error);
}

} // namespace tonkel
