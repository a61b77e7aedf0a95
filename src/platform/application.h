#pragma once

#include <functional>

namespace tonkel {

class Dialogs;

// The application object: runs event handlers the way the toolkit does, and
// ends the program.
class Application {
public:
    // `endLoop` ends the main message loop; the real program passes its
    // toolkit's, tests leave it out and look at isTerminated().
    explicit Application(Dialogs& dialogs, std::function<void()> endLoop = {})
        : dialogs_(dialogs), endLoop_(std::move(endLoop)) {}

    // Runs one event handler. An error it raises ends the handler where it
    // was raised, keeps what it had changed, and is shown by the default
    // error display.
    void dispatch(const std::function<void()>& handler);

    // Ends the message loop once the current message has been handled; the
    // process then ends with exit code 0. No window is asked to close.
    void terminate();
    bool isTerminated() const { return terminated_; }

    Dialogs& dialogs() { return dialogs_; }

private:
    Dialogs& dialogs_;
    std::function<void()> endLoop_;
    bool terminated_ = false;
};

} // namespace tonkel
