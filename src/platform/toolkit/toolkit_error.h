#pragma once

#include <QString>

#include <stdexcept>

namespace tonkel {

// An error raised inside an event handler. The event dispatch catches it and
// shows its message the way the application shows every unhandled error.
class ToolkitError : public std::runtime_error {
public:
    explicit ToolkitError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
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
