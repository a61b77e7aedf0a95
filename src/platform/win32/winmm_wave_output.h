#pragma once

#include "platform/wave_output.h"
#include "platform/win32/message_window.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>

namespace tonkel {

// The wave output over WinMM: waveOut on the default device, each finished
// buffer reported as MM_WOM_DONE to a window of the GUI thread, so the fill
// calls come from the message loop.
class WinMmWaveOutput final : public WaveOutput {
public:
    WinMmWaveOutput();
    ~WinMmWaveOutput() override;

protected:
    bool openDevice(const WaveFormat& format, std::string& error) override;
    bool queueBuffer(int index, const std::int16_t* samples, int count, std::string& error) override;
    void startDevice(bool paused) override;
    void pauseDevice(bool paused) override;
    void closeDevice() override;
    void scheduleRefill() override;

private:
    bool handle(UINT message, WPARAM wParam, LPARAM lParam);
    static std::string errorText(MMRESULT result);

    MessageWindow window_;
    HWAVEOUT device_ = nullptr;
    std::array<WAVEHDR, BufferCount> headers_{};
    std::array<bool, BufferCount> prepared_{};
};

} // namespace tonkel
