/*
 * Rewrites one line on a terminal's standard error by starting each update with a carriage return.
 * show drops calls that come too early, too soon after the last, or for the pass already shown.
 * open_ marks a line still lacking its newline, which finish adds once.
 */
#include "render/progress_line.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace tonkel {

namespace {
constexpr auto QuietFor = std::chrono::seconds(2);
// A terminal needs no more than this; a fast render would flood it.
constexpr auto Every = std::chrono::milliseconds(100);
}

ProgressLine::ProgressLine(QString what, std::int32_t passes)
    : what_(std::move(what)), passes_(passes), start_(std::chrono::steady_clock::now()),
      enabled_(isatty(STDERR_FILENO) == 1)
{
}

void ProgressLine::show(std::int32_t pass)
{
    // std::clamp needs passes_ to be at least 1.
    pass = std::clamp(pass, 1, passes_);
    if (!enabled_ || pass == shownPass_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!open_ && now - start_ < QuietFor)
        return;
    // The last pass is exempt from the wait, so an open line can still reach 10/10.
    if (open_ && now - shownAt_ < Every && pass != passes_)
        return;
    shownAt_ = now;
    shownPass_ = pass;
    open_ = true;
    std::fprintf(stderr, "\rtonkel-render: %s, pass %d/%d", what_.toLocal8Bit().constData(), pass,
                 passes_);
    std::fflush(stderr);
}

void ProgressLine::finish()
{
    if (!open_)
        return;
    open_ = false;
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace tonkel
