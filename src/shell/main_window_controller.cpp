#include "shell/main_window_controller.h"

#include "design/program_facts.h"
#include "platform/application.h"
#include "platform/wave_output.h"

namespace tonkel {

MainWindowController::MainWindowController(MachineServices machine, MainWindowView& view)
    : application_(machine.application),
      view_(view),
      platformFamily_(machine.platformFamily),
      menu_(mainMenuDesign()),
      soundCardPlayer_(pattern_, machine.waveOutput, machine.clock, machine.application.dialogs()),
      timerChipPlayer_(pattern_, machine.ports, machine.clock),
      beepPlayer_(pattern_, machine.beeper, timerChipPlayer_, machine.clock, machine.platformFamily),
      startCommand_(pattern_, soundCardPlayer_, beepPlayer_, machine.application.dialogs())
{
    machine.waveOutput.onFillBuffer = [this](const FillCall& call, std::int16_t* samples,
                                             std::int32_t& count) {
        bool answer = false;
        dispatch([&] { answer = soundCardPlayer_.fillBuffer(call, samples, count); });
        return answer;
    };
    // Installing a handler may start a timer, which may fail like any start.
    dispatch([this] {
        const auto bind = [this](Timer& timer, std::function<void()> handler) {
            timer.setOnTimer([this, handler = std::move(handler)] { dispatch(handler); });
        };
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
        switch (command) {
        case MenuCommand::Quit: quit(); break;
        case MenuCommand::ChooseThreeToneFamily: chooseFamily(PagerFamily::ThreeTone); break;
        case MenuCommand::ChooseTwoToneFamily: chooseFamily(PagerFamily::TwoTone); break;
        case MenuCommand::ChooseSoundCard: menu_.setChecked(MenuCommand::ChooseSoundCard, true); break;
        case MenuCommand::ChoosePcSpeaker: menu_.setChecked(MenuCommand::ChoosePcSpeaker, true); break;
        case MenuCommand::ShowInfo: view_.showInfoDialog(); break;
        }
    });
}

void MainWindowController::closing()
{
    dispatch([this] { silenceSpeakerOnExit(); });
}

void MainWindowController::start()
{
    const PagerFamily family = menu_.isChecked(MenuCommand::ChooseTwoToneFamily)
                                   ? PagerFamily::TwoTone
                                   : PagerFamily::ThreeTone;
    const SoundOutput output = menu_.isChecked(MenuCommand::ChoosePcSpeaker) ? SoundOutput::PcSpeaker
                                                                             : SoundOutput::SoundCard;
    startCommand_.run({view_.text(MainControl::ToneAEntry), view_.text(MainControl::ToneBEntry),
                       view_.text(MainControl::ToneCEntry), view_.text(MainControl::PassesEntry),
                       view_.text(MainControl::PatternEntry)},
                      family, output);
}

void MainWindowController::chooseFamily(PagerFamily family)
{
    const bool twoTone = family == PagerFamily::TwoTone;
    const MenuCommand chosen = twoTone ? MenuCommand::ChooseTwoToneFamily : MenuCommand::ChooseThreeToneFamily;
    const MenuCommand other = twoTone ? MenuCommand::ChooseThreeToneFamily : MenuCommand::ChooseTwoToneFamily;
    if (menu_.isChecked(chosen))
        return;
    menu_.setChecked(chosen, true);
    menu_.setChecked(other, false);
    for (MainControl control : ThreeToneOnlyControls)
        view_.setShown(control, !twoTone);
    // The duration is the two-tone family's; the three-tone family keeps
    // what it finds there.
    const FamilyDefaults& defaults = familyDefaults(family);
    if (twoTone)
        view_.setText(MainControl::PassesEntry, defaults.passes);
    view_.setText(MainControl::PatternEntry, defaults.pattern);
}

void MainWindowController::quit()
{
    silenceSpeakerOnExit();
    application_.terminate();
}

void MainWindowController::silenceSpeakerOnExit()
{
    if (platformFamily_ == PlatformFamily::Windows9x)
        timerChipPlayer_.speakerOff();
}

} // namespace tonkel
