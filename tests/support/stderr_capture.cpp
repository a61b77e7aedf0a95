/*
 * Swaps fd 2 for a temporary file and back, with saved_ telling whether there is still something
 * to restore.
 */
#include "support/stderr_capture.h"

#include <unistd.h>

namespace tonkel::test {

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    file_ = std::tmpfile();
    if (saved_ >= 0 && file_)
        dup2(fileno(file_), STDERR_FILENO);
}

QByteArray StderrCapture::finish()
{
    QByteArray text;
    // The destructor's call after an explicit finish() ends here.
    if (saved_ < 0)
        return text;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    if (file_) {
        // fd 2 shared this file's offset, which stands after the text written.
        std::rewind(file_);
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
            text.append(chunk, static_cast<qsizetype>(n));
        std::fclose(file_);
        file_ = nullptr;
    }
    return text;
}

} // namespace tonkel::test
