#pragma once

#include <QByteArray>

#include <cstdio>

namespace tonkel::test {

// What this process writes to its standard error (fd 2, as alsa-lib and
// every other library write it) from construction until finish().
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture() { finish(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    bool capturing() const { return saved_ >= 0 && file_; }

    // Gives fd 2 back and returns what was written to it meanwhile.
    QByteArray finish();

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

} // namespace tonkel::test
