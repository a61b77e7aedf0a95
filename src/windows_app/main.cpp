#include "platform/application.h"
#include "platform/win32/win32_beeper.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_port_io.h"
#include "platform/win32/winmm_wave_output.h"
#include "windows_app/info_dialog.h"
#include "windows_app/main_window.h"
#include "windows_app/native_form.h"

#include <windows.h>

#include <float.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    // The synthesiser's samples are defined in the x87's 64-bit precision.
    // mingw-w64's start-up sets it, but Windows' own default for a process
    // is 53 bits: say what the program needs rather than rely on that.
#if defined(__x86_64__)
    // On x64 msvcrt's _control87 sets only the SSE unit and leaves the
    // x87's precision as it is; long double is still the x87's there, so
    // its precision control (bits 8 and 9) is set directly.
    unsigned short controlWord;
    __asm__ __volatile__("fnstcw %0" : "=m"(controlWord));
    controlWord = static_cast<unsigned short>(controlWord | 0x300);
    __asm__ __volatile__("fldcw %0" : : "m"(controlWord));
#else
    _control87(_PC_64, _MCW_PC);
#endif

    tonkel::Win32Dialogs dialogs;
    tonkel::Application application(dialogs, [] { PostQuitMessage(0); });
    tonkel::Win32Clock clock;
    tonkel::Win32Beeper beeper;
    const tonkel::SpeakerAccess speakerAccess = tonkel::win32SpeakerAccess();
    tonkel::Win32PortIo ports(speakerAccess);

    {
        tonkel::MainWindow mainWindow(
            {application, clock, std::make_unique<tonkel::WinMmWaveOutput>(), beeper, ports, speakerAccess});
        tonkel::InfoDialog infoDialog(mainWindow.handle());
        mainWindow.setInfoDialog(infoDialog);
        mainWindow.show(showCommand);

        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (!tonkel::dialogKeyboard(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    return 0;
}
