#pragma once

#include "app/tform1.h"
#include "app/tfrminfo.h"
#include "platform/audio/virtual_audio_out.h"
#include "platform/beep.h"
#include "platform/port_io.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/virtual_clock.h"
#include "support/recording_dialogs.h"

#include <QLineEdit>

#include <memory>
#include <vector>

namespace tonkel::test {

// Beep that records its calls and holds the thread for their duration.
class RecordingBeeper final : public Beeper {
public:
    explicit RecordingBeeper(VirtualClock& clock) : clock_(clock) {}
    struct Call {
        std::uint32_t frequency;
        std::uint32_t duration;
        bool operator==(const Call&) const = default;
    };
    void Beep(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    std::vector<Call> calls;

private:
    VirtualClock& clock_;
};

// Port I/O that records every access in order. Reads return the last value
// written to the port (port 0x61 starts with `port61`).
class RecordingPorts : public PortIo {
public:
    struct Access {
        bool write;
        std::uint16_t port;
        std::uint8_t value;
        bool operator==(const Access&) const = default;
    };
    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;

    std::vector<Access> accesses;
    std::uint8_t port61 = 0x30;
};

// A main window on a virtual clock with a virtual sound device and doubles
// for every box, Beep and port, as the program would run it.
class FormFixture {
public:
    explicit FormFixture(int platformFamily = HostPlatformFamily);
    ~FormFixture();

    VirtualClock clock;
    RecordingDialogs dialogs;
    Application app{dialogs};
    RecordingBeeper beeper{clock};
    RecordingPorts ports;
    Tfrminfo info;
    VirtualAudioOut* audio = nullptr; // owned by the form
    std::unique_ptr<TForm1> form;

    // Presses "Start" as a user would.
    void pressStart();
    void advanceMs(int ms) { clock.advance(std::chrono::milliseconds(ms)); }
};

} // namespace tonkel::test
