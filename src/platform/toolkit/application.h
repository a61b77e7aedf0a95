#pragma once

#include <QString>

#include <functional>

namespace tonkel {

class Dialogs;

// The application object: runs event handlers the way the toolkit does, and
// ends the program.
class Application {
public:
    explicit Application(Dialogs& dialogs) : dialogs_(dialogs) {}

    // Runs one event handler. An error it raises ends the handler where it
    // was raised, keeps what it had changed, and is shown by the default
    // error display.
    void dispatch(const std::function<void()>& handler);

    // Ends the message loop once the current message has been handled; the
    // process then ends with exit code 0. No window is asked to close.
    void Terminate();
    bool Terminated() const { return terminated_; }

    Dialogs& dialogs() { return dialogs_; }

private:
    Dialogs& dialogs_;
    bool terminated_ = false;
};

// The application's title: the program does not set one, so it is the
// executable's file name.
QString applicationTitle();

} // namespace tonkel
