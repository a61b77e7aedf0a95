/*
 * Feeds 16-bit mono PCM to waveOut and turns its window messages into calls to the base class.
 * openDevice leaves the device paused, queueBuffer prepares and writes the headers, and
 * startDevice lets them play; each MM_WOM_DONE then reaches handle, which calls bufferDone.
 * Refills after a pause come through a message posted to the same window. device_ is null while no
 * device is open, and the other steps rely on that.
 */
#include "platform/win32/winmm_wave_output.h"

#include "platform/win32/win32_text.h"

namespace tonkel {

namespace {
// Buffers that finished during a pause are filled after the resume, from
// the loop, never inside the handler that resumed.
constexpr UINT RefillMessage = WM_APP + 1;
} // namespace

WinMmWaveOutput::WinMmWaveOutput()
    : window_([this](UINT message, WPARAM wParam, LPARAM lParam) { return handle(message, wParam, lParam); })
{
}

WinMmWaveOutput::~WinMmWaveOutput()
{
    // Closed here because the base class's destructor could no longer reach this override, and the
    // headers must outlive the driver's use of them.
    closeDevice();
}

std::string WinMmWaveOutput::errorText(MMRESULT result)
{
    wchar_t text[MAXERRORLENGTH] = {};
    if (waveOutGetErrorTextW(result, text, MAXERRORLENGTH) != MMSYSERR_NOERROR)
        return "WinMM error " + std::to_string(result);
    return fromWide(text);
}

bool WinMmWaveOutput::openDevice(const WaveFormat& format, std::string& error)
{
    WAVEFORMATEX wave{};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = 1;
    wave.nSamplesPerSec = static_cast<DWORD>(format.frameRate);
    wave.wBitsPerSample = 16;
    wave.nBlockAlign = 2;
    // One channel of 16 bits makes 2 bytes a frame, so 11025 frames a second give 22050 bytes a
    // second.
    wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
    const MMRESULT result = waveOutOpen(&device_, WAVE_MAPPER, &wave,
                                       reinterpret_cast<DWORD_PTR>(window_.handle()), 0, CALLBACK_WINDOW);
    if (result != MMSYSERR_NOERROR) {
        // closeDevice and handle take a non-null device_ as open, so a failed open must leave it
        // null.
        device_ = nullptr;
        error = errorText(result);
        return false;
    }
    // Held until every buffer is in, so the device starts with all four.
    waveOutPause(device_);
    return true;
}

bool WinMmWaveOutput::queueBuffer(int index, const std::int16_t* samples, int count, std::string& error)
{
    WAVEHDR& header = headers_[static_cast<std::size_t>(index)];
    bool& prepared = prepared_[static_cast<std::size_t>(index)];
    // A header still prepared from its last use is released before it is cleared, since
    // unpreparing needs the fields set by the preparation.
    if (prepared) {
        waveOutUnprepareHeader(device_, &header, sizeof header);
        prepared = false;
    }
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(const_cast<std::int16_t*>(samples));
    // The length is in bytes: 1378 samples make 2756.
    header.dwBufferLength = static_cast<DWORD>(count) * 2;
    // The index travels with the header and comes back in MM_WOM_DONE, where handle reads it.
    header.dwUser = static_cast<DWORD_PTR>(index);
    MMRESULT result = waveOutPrepareHeader(device_, &header, sizeof header);
    if (result == MMSYSERR_NOERROR) {
        // Set before the write, so a header whose write fails is still unprepared later.
        prepared = true;
        result = waveOutWrite(device_, &header, sizeof header);
    }
    if (result != MMSYSERR_NOERROR) {
        error = errorText(result);
        return false;
    }
    return true;
}

void WinMmWaveOutput::startDevice(bool paused)
{
    // Starting paused needs no call: the device stays in the pause that openDevice set.
    if (!paused)
        waveOutRestart(device_);
}

void WinMmWaveOutput::pauseDevice(bool paused)
{
    if (paused)
        waveOutPause(device_);
    else
        waveOutRestart(device_);
}

void WinMmWaveOutput::closeDevice()
{
    if (!device_)
        return;
    // Reset hands back every queued buffer; their notices find no stream.
    waveOutReset(device_);
    // This has to follow the reset: unpreparing a header that is still queued fails with
    // WAVERR_STILLPLAYING.
    for (std::size_t i = 0; i < headers_.size(); ++i) {
        if (prepared_[i])
            waveOutUnprepareHeader(device_, &headers_[i], sizeof headers_[i]);
        prepared_[i] = false;
    }
    waveOutClose(device_);
    device_ = nullptr;
}

void WinMmWaveOutput::scheduleRefill()
{
    PostMessageW(window_.handle(), RefillMessage, 0, 0);
}

bool WinMmWaveOutput::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MM_WOM_DONE: {
        // A notice can arrive after its device was closed, or after another was opened; it is then
        // dropped.
        if (!device_ || reinterpret_cast<HWAVEOUT>(wParam) != device_)
            return true;
        const auto* header = reinterpret_cast<const WAVEHDR*>(lParam);
        const auto index = static_cast<int>(header->dwUser);
        // The header's address must match its index too, before the base class hears of the
        // buffer.
        if (index >= 0 && index < BufferCount && &headers_[static_cast<std::size_t>(index)] == header)
            bufferDone(index);
        return true;
    }
    case RefillMessage:
        refillWaiting();
        return true;
    case MM_WOM_OPEN:
    case MM_WOM_CLOSE:
        return true;
    default:
        return false;
    }
}

} // namespace tonkel
