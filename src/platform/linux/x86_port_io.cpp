/*
 * Guards port reads and writes behind a single request for access, whose answer is kept for later
 * calls. On other processors the port instructions are compiled out, so reads give 0xFF and writes
 * do nothing.
 */
#include "platform/linux/x86_port_io.h"

#if defined(__x86_64__) || defined(__i386__)
#define TONKEL_HAS_PORT_IO 1
#include <sys/io.h>
#else
#define TONKEL_HAS_PORT_IO 0
#endif

namespace tonkel {
namespace {

bool requestSpeakerPorts()
{
#if TONKEL_HAS_PORT_IO
    // The range of two covers 0x42 and 0x43.
    if (ioperm(0x42, 2, 1) != 0)
        return false;
    // Access is all or nothing: if 0x61 is refused, the first two ports are handed back.
    if (ioperm(0x61, 1, 1) != 0) {
        ioperm(0x42, 2, 0);
        return false;
    }
    return true;
#else
    return false;
#endif
}

} // namespace

X86PortIo::X86PortIo() : X86PortIo(requestSpeakerPorts) {}

X86PortIo::X86PortIo(RequestAccess requestAccess) : requestAccess_(std::move(requestAccess)) {}

bool X86PortIo::granted()
{
    if (!asked_) {
        asked_ = true;
        // An empty function counts as a refusal; calling it would throw.
        granted_ = requestAccess_ && requestAccess_();
    }
    return granted_;
}

bool X86PortIo::usable(std::uint16_t port)
{
    const bool speakerPort = port == 0x42 || port == 0x43 || port == 0x61;
    // granted() comes last, so an access to any other port does not trigger the request.
    return TONKEL_HAS_PORT_IO && speakerPort && granted();
}

std::uint8_t X86PortIo::in(std::uint16_t port)
{
#if TONKEL_HAS_PORT_IO
    if (usable(port))
        return inb(port);
#else
    (void)port;
#endif
    return 0xFF;
}

void X86PortIo::out(std::uint16_t port, std::uint8_t value)
{
#if TONKEL_HAS_PORT_IO
    if (usable(port))
        outb(value, port);
#else
    (void)port;
    (void)value;
#endif
}

} // namespace tonkel
