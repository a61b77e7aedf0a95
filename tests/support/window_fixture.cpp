/*
 * Gives tests typed handles on the widgets and menu actions of a real main window. The fixture
 * builds the window first, around a virtual wave output unless the test brings its own, and
 * WindowParts then looks each part up by the object name in the design tables. A part that cannot
 * be found throws during construction, so a test does not start with a null handle.
 */
#include "support/window_fixture.h"

#include "design/main_window_design.h"
#include "design/menu_design.h"
#include "platform/qt/qt_text.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <stdexcept>

namespace tonkel::test {
namespace {

// findChild matches the type as well as the name, so a control that exists under this name as
// another widget class throws too.
template <typename Widget>
Widget* find(const QWidget& window, std::string_view objectName)
{
    auto* found = window.findChild<Widget*>(toQString(objectName));
    if (!found)
        throw std::logic_error("the window has no " + std::string(objectName));
    return found;
}

template <typename Widget>
Widget* find(const QWidget& window, MainControl control)
{
    return find<Widget>(window, mainWindowControl(control).objectName);
}

MenuEntry menuEntry(const QWidget& window, MenuCommand command)
{
    return MenuEntry(find<QAction>(window, menuItemDesign(command).objectName));
}

} // namespace

// Triggers the action directly, so no menu has to be opened on screen.
void MenuEntry::click() { action_->trigger(); }
bool MenuEntry::isChecked() const { return action_->isChecked(); }
QString MenuEntry::caption() const { return action_->text(); }

// The lookups run once, here, so the window must already hold all its controls and menus, and the
// handles stay usable only while it lives.
WindowParts::WindowParts(QWidget& window)
    : toneALabel(find<QLabel>(window, MainControl::ToneALabel)),
      toneAEntry(find<QLineEdit>(window, MainControl::ToneAEntry)),
      toneARangeLabel(find<QLabel>(window, MainControl::ToneARangeLabel)),
      toneBLabel(find<QLabel>(window, MainControl::ToneBLabel)),
      toneBEntry(find<QLineEdit>(window, MainControl::ToneBEntry)),
      toneBRangeLabel(find<QLabel>(window, MainControl::ToneBRangeLabel)),
      toneCLabel(find<QLabel>(window, MainControl::ToneCLabel)),
      toneCEntry(find<QLineEdit>(window, MainControl::ToneCEntry)),
      toneCRangeLabel(find<QLabel>(window, MainControl::ToneCRangeLabel)),
      passesLabel(find<QLabel>(window, MainControl::PassesLabel)),
      passesEntry(find<QLineEdit>(window, MainControl::PassesEntry)),
      passesUnitLabel(find<QLabel>(window, MainControl::PassesUnitLabel)),
      patternLabel(find<QLabel>(window, MainControl::PatternLabel)),
      patternEntry(find<QLineEdit>(window, MainControl::PatternEntry)),
      patternNoteLabel(find<QLabel>(window, MainControl::PatternNoteLabel)),
      startButton(find<QPushButton>(window, MainControl::StartButton)),
      queueLimitEntry(find<QLineEdit>(window, MainControl::QueueLimitEntry)),
      speakerOffButton(find<QPushButton>(window, MainControl::SpeakerOffButton)),
      mainMenu(find<QMenuBar>(window, MainMenuObjectName)),
      quitItem(menuEntry(window, MenuCommand::Quit)),
      threeToneFamilyItem(menuEntry(window, MenuCommand::ChooseThreeToneFamily)),
      twoToneFamilyItem(menuEntry(window, MenuCommand::ChooseTwoToneFamily)),
      soundCardItem(menuEntry(window, MenuCommand::ChooseSoundCard)),
      pcSpeakerItem(menuEntry(window, MenuCommand::ChoosePcSpeaker)),
      infoItem(menuEntry(window, MenuCommand::ShowInfo)),
      window_(window)
{
}

// Searches anew on each call and throws where the control is missing.
QWidget* WindowParts::control(MainControl control) const { return find<QWidget>(window_, control); }

// The null output makes makeWindow() supply the virtual one. It runs inside the initialiser list,
// so the members it uses must be declared before form, and form before ui, which is built from the
// finished window.
WindowFixture::WindowFixture(SpeakerAccess speakerAccess)
    : form(makeWindow(nullptr, speakerAccess)), ui(*form)
{
}

WindowFixture::WindowFixture(std::unique_ptr<WaveOutput> waveOutput)
    : form(makeWindow(std::move(waveOutput), SpeakerAccess::BeepService)), ui(*form)
{
}

WindowFixture::~WindowFixture() = default;

std::unique_ptr<MainWindow> WindowFixture::makeWindow(std::unique_ptr<WaveOutput> waveOutput,
                                                      SpeakerAccess speakerAccess)
{
    if (!waveOutput) {
        auto device = std::make_unique<VirtualWaveOutput>(clock);
        // Taken before the move empties `device`; audio does not own the output. With a test's own
        // output this branch is skipped and audio is not set here.
        audio = device.get();
        waveOutput = std::move(device);
    }
    return std::make_unique<MainWindow>(services(clock, std::move(waveOutput), speakerAccess), info);
}

// click() does nothing on a disabled button, so a press while Start is disabled has no effect.
void WindowFixture::pressStart() { ui.startButton->click(); }

} // namespace tonkel::test
