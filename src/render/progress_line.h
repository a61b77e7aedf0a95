#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace tonkel {

// "tonkel-render: <what>, pass 3/10" on one line of a terminal's standard
// error, rewritten in place, once the work has lasted a few seconds.
// Nothing where standard error is no terminal.
class ProgressLine {
public:
    ProgressLine(QString what, std::int32_t passes);
    ~ProgressLine() { finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `pass` (1-based) is under way.
    void show(std::int32_t pass);
    // Ends the line, where one was shown, so the next message has its own.
    void finish();

private:
    QString what_;
    std::int32_t passes_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point shownAt_;
    std::int32_t shownPass_ = 0;
    bool enabled_;
    bool open_ = false;
};

} // namespace tonkel
