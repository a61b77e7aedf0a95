#pragma once

#include <string>

namespace tonkel {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageResult { Ok, Cancel, Yes, No };

// The application's modal boxes, with UTF-8 texts. Each call returns when the
// user has closed the box; timers and the sound stream keep running meanwhile.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The application's message box: text, title, buttons and icon as given.
    virtual MessageResult messageBox(const std::string& text, const std::string& title,
                                     MessageButtons buttons, MessageIcon icon) = 0;
    // The plain message dialog: the application's title, an OK button, no icon.
    // A carriage return in the text breaks the line.
    virtual void showMessage(const std::string& text) = 0;
    // The default error display: the application's title, an error icon, OK.
    virtual void showError(const std::string& text) = 0;
};

} // namespace tonkel
