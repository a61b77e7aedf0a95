#include "platform/linux/x86_port_io.h"

#include <gtest/gtest.h>

namespace tonkel {
namespace {

// The real kernel request is not made here: a test that got the ports would
// drive the machine's own speaker. Granting access by injection without the
// kernel's leave means any real port instruction would fault, so these also
// show that none is issued where none may be.

TEST(X86PortIo, WithoutAccessNothingIsTouchedAndAccessIsAskedForOnceAtFirstUse)
{
    int requests = 0;
    X86PortIo ports([&] {
        ++requests;
        return false;
    });
    EXPECT_EQ(requests, 0) << "constructing must not ask for privileges";

    ports.out(0x43, 0xB6);
    EXPECT_EQ(ports.in(0x61), 0xFF);
    ports.out(0x61, 0x03);
    ports.out(0x42, 0xD3);
    EXPECT_FALSE(ports.granted());

    EXPECT_EQ(requests, 1);
}

TEST(X86PortIo, OnlyTheSpeakerPortsAreEverUsed)
{
    X86PortIo ports([] { return true; });
    ASSERT_TRUE(ports.granted());
    for (const std::uint16_t port : {0x40, 0x41, 0x44, 0x60, 0x62, 0x80, 0x3F8}) {
        EXPECT_EQ(ports.in(port), 0xFF) << port;
        ports.out(port, 0x55);
    }
}

} // namespace
} // namespace tonkel
