/*
 * Turns window events, timer ticks and the stream's fill calls into calls on the players, the
 * Start command and the menu model. They enter through dispatch(), which passes the work to the
 * application, and the private handlers run inside such a call. The menu's check marks hold the
 * chosen family and output; start() reads them, together with the entries' texts, only when Start
 * is pressed.
 */
#include "shell/main_window_controller.h"

#include "platform/application.h"
#include "platform/wave_output.h"

namespace tonkel {

// Members are built in the order the header declares them, not the order written here: pattern_
// must precede the players, and timerChipPlayer_ must precede beepPlayer_, which takes it.
// startCommand_ keeps references to the pattern and two players, so it comes after them.
MainWindowController::MainWindowController(MachineServices machine, MainWindowView& view)
    : application_(machine.application),
      view_(view),
      speakerAccess_(machine.speakerAccess),
      menu_(mainMenuDesign()),
      soundCardPlayer_(pattern_, machine.waveOutput, machine.clock, machine.application.dialogs()),
      timerChipPlayer_(pattern_, machine.ports, machine.clock),
      beepPlayer_(pattern_, machine.beeper, timerChipPlayer_, machine.clock, machine.speakerAccess),
      startCommand_(pattern_, soundCardPlayer_, beepPlayer_, machine.application.dialogs())
{
    machine.waveOutput.onFillBuffer = [this](const FillCall& call, std::int16_t* samples,
                                             std::int32_t& count) {
        // Stays false if the handler raises an error before it answers, so a failed fill is not
        // reported as a filled buffer. The lambda captures this local by reference and therefore
        // relies on dispatch() running it before returning.
        bool answer = false;
        dispatch([&] { answer = soundCardPlayer_.fillBuffer(call, samples, count); });
        return answer;
    };
    // Installing a handler may start a timer, which may fail like any start.
    dispatch([this] {
        const auto bind = [this](Timer& timer, std::function<void()> handler) {
            // The handler is moved into the timer's own callback because it must outlive this
            // constructor; each tick then goes through dispatch() like a window event.
            timer.setOnTimer([this, handler = std::move(handler)] { dispatch(handler); });
        };
        // The queue limit is read when the timer fires, not when it is bound, so an edit made up
        // to that moment counts.
        bind(soundCardPlayer_.streamStartTimer(),
             [this] { soundCardPlayer_.startStream(view_.text(MainControl::QueueLimitEntry)); });
        bind(soundCardPlayer_.slotTimer(), [this] { soundCardPlayer_.beginNextSlot(); });
        bind(beepPlayer_.startTimer(), [this] { beepPlayer_.play(); });
        bind(timerChipPlayer_.slotTimer(), [this] { timerChipPlayer_.beginNextSlot(); });
    });
}

void MainWindowController::dispatch(const std::function<void()>& handler)
{
    application_.dispatch(handler);
}

void MainWindowController::startPressed()
{
    dispatch([this] { start(); });
}

void MainWindowController::speakerOffPressed()
{
    dispatch([this] { timerChipPlayer_.speakerOff(); });
}

void MainWindowController::menuChosen(MenuCommand command)
{
    dispatch([this, command] {
        const int family = menuItemDesign(command).pagerFamily;
        // A pagerFamily of 0 or more is a row of PagerFamilies and is dealt with entirely by
        // chooseFamily(); a negative one leaves the command to the switch.
        if (family >= 0) {
            chooseFamily(family);
            return;
        }
        switch (command) {
        case MenuCommand::Quit: quit(); break;
        case MenuCommand::ChooseThreeToneFamily:
        case MenuCommand::ChooseTwoToneFamily: break; // chosen above
        case MenuCommand::ChooseSoundCard: menu_.setChecked(MenuCommand::ChooseSoundCard, true); break;
        case MenuCommand::ChoosePcSpeaker: menu_.setChecked(MenuCommand::ChoosePcSpeaker, true); break;
        case MenuCommand::ShowInfo: view_.showInfoDialog(); break;
        }
    });
}

void MainWindowController::closing()
{
    dispatch([this] { silenceSpeakerOnExit(); });
    // Closing the main window ends the program, whatever the handler did.
    application_.terminate();
}

const PagerFamily& MainWindowController::checkedFamily() const
{
    for (std::size_t row = 0; row < PagerFamilies.size(); ++row) {
        if (menu_.isChecked(pagerFamilyItem(static_cast<int>(row)).command))
            return PagerFamilies[row];
    }
    // Reached when no family item is checked, so callers get a valid family in that case too.
    return StartupFamily;
}

void MainWindowController::start()
{
    // Only a checked PC speaker item selects the speaker; any other state of the menu means the
    // sound card.
    const SoundOutput output = menu_.isChecked(MenuCommand::ChoosePcSpeaker) ? SoundOutput::PcSpeaker
                                                                             : SoundOutput::SoundCard;
    // The five texts fill StartEntries by position, so their order here has to follow its fields.
    startCommand_.run({view_.text(MainControl::ToneAEntry), view_.text(MainControl::ToneBEntry),
                       view_.text(MainControl::ToneCEntry), view_.text(MainControl::PassesEntry),
                       view_.text(MainControl::PatternEntry)},
                      checkedFamily(), output);
}

void MainWindowController::chooseFamily(int row)
{
    const MenuCommand chosen = pagerFamilyItem(row).command;
    // Choosing the family already checked must change nothing: going on would overwrite a pattern
    // the user has edited with the family's preset.
    if (menu_.isChecked(chosen))
        return;
    // The family items form one radio group: checking one unchecks the rest.
    menu_.setChecked(chosen, true);
    const PagerFamily& family = PagerFamilies[static_cast<std::size_t>(row)];
    // Hiding a control does not clear its text. start() still passes what the tone C entry holds,
    // along with the family.
    for (MainControl control : ToneCControls)
        view_.setShown(control, family.hasToneC());
    for (MainControl control : DurationControls)
        view_.setShown(control, family.durationShown);
    // A family that hides the duration sets it; the others keep what they
    // find there.
    if (!family.durationShown)
        view_.setText(MainControl::PassesEntry, family.passes);
    view_.setText(MainControl::PatternEntry, family.pattern);
}

void MainWindowController::quit()
{
    silenceSpeakerOnExit();
    application_.terminate();
}

void MainWindowController::silenceSpeakerOnExit()
{
    if (speakerAccess_ == SpeakerAccess::TimerChipPorts)
        timerChipPlayer_.speakerOff();
}

} // namespace tonkel
