#pragma once

namespace tonkel {

// SIGINT and SIGTERM, taken out of the hands of their default action and
// read from a descriptor instead, so that the program stops where it
// stands safely: between two pieces of a file, or from its event loop.
// Made first thing in main(), before any thread starts, so that every
// thread keeps them blocked.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a stop signal has come.
    int descriptor() const { return fd_; }
    // True once a stop signal has come; does not wait.
    bool requested();

private:
    int fd_ = -1;
    bool requested_ = false;
};

} // namespace tonkel
