#include "web_app/web_program.h"

#include "web_app/waiting_calls.h"

#include <emscripten.h>

namespace tonkel {
namespace {

// While a Beep holds the module, the page holds its input, as a desktop's
// blocked thread leaves its messages queued.
EM_JS(void, setInputHeld, (int held), { Module.tonkelPage.setHeld(!!held); });
// Queued behind the held input: the ticks held meanwhile.
EM_JS(void, postHeldTicks, (), {
    Module.tonkelPage.post(() => Module._tonkel_deliver_held_ticks());
});
// Beenden: a page cannot end itself; it takes its window away and stops.
EM_JS(void, endPage, (), { Module.tonkelPage.quit(); });

} // namespace

WebProgram::WebProgram()
    : waits_(waitingCalls()),
      dialogs_(waits_),
      application_(dialogs_, [] { endPage(); }),
      clock_(pageClock_, waits_, [] { postHeldTicks(); }),
      beeper_(pageBeeper_, waits_),
      window_(waits_),
      controller_({application_, clock_, waveOutput_, beeper_, ports_, SpeakerAccess::BeepService}, window_)
{
    waits_.onHeldChanged = [](bool held) { setInputHeld(held); };
    controller_.menu().onCheckedChanged = [](MenuCommand item, bool checked) {
        WebMainWindow::showChecked(item, checked);
    };
    for (const MenuDesign& menu : mainMenuDesign()) {
        for (const MenuItemDesign& item : menu.items)
            WebMainWindow::showChecked(item.command, controller_.menu().isChecked(item.command));
    }
}

void WebProgram::buttonPressed(int control)
{
    if (application_.isTerminated())
        return;
    switch (static_cast<MainControl>(control)) {
    case MainControl::StartButton: controller_.startPressed(); break;
    case MainControl::SpeakerOffButton: controller_.speakerOffPressed(); break;
    default: break;
    }
}

void WebProgram::menuChosen(int command)
{
    if (application_.isTerminated())
        return;
    controller_.menuChosen(static_cast<MenuCommand>(command));
    if (application_.isTerminated()) {
        clock_.close();
        waveOutput_.setPaused(true);
    }
}

} // namespace tonkel
