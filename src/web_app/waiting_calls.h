#pragma once

#include <deque>
#include <functional>

namespace tonkel {

// The calls that wait: a box returns when the user has closed it, Beep when
// its tone has ended. A browser's main thread cannot wait, so the module
// suspends (Asyncify) and the page goes on running; while it is suspended the
// page may call into the module again (timer ticks, the stream's fills), but
// such a call may not suspend as well: Asyncify keeps one suspended call at
// a time. A wait asked for while another is under way is therefore deferred
// and made, in the order asked, right after the one under way has ended; the
// call that asked returns at once (a deferred box answers as if closed).
class WaitingCalls {
public:
    enum class Kind { None, Box, Beep };

    // Runs `wait`, which suspends the module until its box has been closed or
    // its tone has ended, or defers it while another wait is under way. True
    // when it ran now, false when it was deferred.
    bool run(Kind kind, std::function<void()> wait);

    Kind current() const { return current_; }

    // Told when a Beep's wait begins (true) and when the last wait of a
    // series has ended (false): while the thread is held in a Beep, the page
    // holds its input and the clock its ticks.
    std::function<void(bool held)> onHeldChanged;

private:
    struct Deferred {
        Kind kind;
        std::function<void()> wait;
    };
    void setCurrent(Kind kind);

    Kind current_ = Kind::None;
    std::deque<Deferred> deferred_;
};

// The one instance of the module.
WaitingCalls& waitingCalls();

} // namespace tonkel
