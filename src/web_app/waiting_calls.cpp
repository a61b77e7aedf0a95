#include "web_app/waiting_calls.h"

namespace tonkel {

bool WaitingCalls::run(Kind kind, std::function<void()> wait)
{
    if (current_ != Kind::None) {
        deferred_.push_back({kind, std::move(wait)});
        return false;
    }
    setCurrent(kind);
    wait();
    // What was asked meanwhile waits in turn, inside the same call, so no
    // second suspension can begin while one is under way.
    while (!deferred_.empty()) {
        Deferred next = std::move(deferred_.front());
        deferred_.pop_front();
        setCurrent(next.kind);
        next.wait();
    }
    setCurrent(Kind::None);
    return true;
}

void WaitingCalls::setCurrent(Kind kind)
{
    const bool wasHeld = current_ == Kind::Beep;
    current_ = kind;
    const bool held = current_ == Kind::Beep;
    if (held != wasHeld && onHeldChanged)
        onHeldChanged(held);
}

WaitingCalls& waitingCalls()
{
    static WaitingCalls calls;
    return calls;
}

} // namespace tonkel
