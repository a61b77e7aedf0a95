#pragma once

#include <stdexcept>
#include <string>

namespace tonkel {

// An error raised inside an event handler. The event dispatch catches it and
// shows its message (UTF-8) the way the application shows every unhandled
// error.
class ToolkitError : public std::runtime_error {
public:
    explicit ToolkitError(const std::string& message) : std::runtime_error(message), message_(message) {}
    // Whole, where what() would end at a NUL the user typed.
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// An entry whose text is not a number.
class ConvertError : public ToolkitError {
public:
    using ToolkitError::ToolkitError;
};

// The platform could not give a resource, such as a timer.
class OutOfResources : public ToolkitError {
public:
    using ToolkitError::ToolkitError;
};

} // namespace tonkel
