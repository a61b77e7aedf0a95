#include "app/main_window.h"

#include "app/form_controls.h"
#include "app/info_dialog.h"
#include "app/program_icon.h"
#include "platform/application.h"
#include "platform/qt_widgets/form_keyboard.h"
#include "platform/qt_widgets/forms.h"
#include "platform/qt/qt_text.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

namespace tonkel {

MainWindow::MainWindow(MainWindowServices services, InfoDialog& infoDialog)
    : waveOutput_(std::move(services.waveOutput)),
      controller_({services.application, services.clock, *waveOutput_, services.beeper, services.ports,
                   services.platformFamily},
                  *this),
      mainMenu(menuBar()),
      menus(*mainMenu, mainMenuDesign(), controller_.menu(),
            [this](MenuCommand command) { controller_.menuChosen(command); }),
      quitItem(menus.item(MenuCommand::Quit)),
      threeToneFamilyItem(menus.item(MenuCommand::ChooseThreeToneFamily)),
      twoToneFamilyItem(menus.item(MenuCommand::ChooseTwoToneFamily)),
      soundCardItem(menus.item(MenuCommand::ChooseSoundCard)),
      pcSpeakerItem(menus.item(MenuCommand::ChoosePcSpeaker)),
      infoItem(menus.item(MenuCommand::ShowInfo)),
      application_(services.application),
      infoDialog_(infoDialog)
{
    const FormDesign& design = mainWindowDesign();
    applyFormDesign(*this, design);
    mainMenu->setObjectName(toQString(MainMenuObjectName));
    setWindowIcon(programIcon());

    buildControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    installFormKeyboard(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    const FormDesign& design = mainWindowDesign();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(design.clientWidth, design.clientHeight);
    setCentralWidget(client);

    const std::vector<QWidget*> widgets = tonkel::buildControls(*client, design.controls);
    std::copy(widgets.begin(), widgets.end(), controls_.begin());
    const auto label = [this](MainControl c) { return static_cast<QLabel*>(control(c)); };
    const auto entry = [this](MainControl c) { return static_cast<QLineEdit*>(control(c)); };
    const auto button = [this](MainControl c) { return static_cast<QPushButton*>(control(c)); };
    using enum MainControl;
    toneALabel = label(ToneALabel);
    toneAEntry = entry(ToneAEntry);
    toneARangeLabel = label(ToneARangeLabel);
    toneBLabel = label(ToneBLabel);
    toneBEntry = entry(ToneBEntry);
    toneBRangeLabel = label(ToneBRangeLabel);
    toneCLabel = label(ToneCLabel);
    toneCEntry = entry(ToneCEntry);
    toneCRangeLabel = label(ToneCRangeLabel);
    passesLabel = label(PassesLabel);
    passesEntry = entry(PassesEntry);
    passesUnitLabel = label(PassesUnitLabel);
    patternLabel = label(PatternLabel);
    patternEntry = entry(PatternEntry);
    patternNoteLabel = label(PatternNoteLabel);
    startButton = button(StartButton);
    queueLimitEntry = entry(QueueLimitEntry);
    speakerOffButton = button(SpeakerOffButton);

    // A screen reader names each entry after the label before it and reads
    // the note behind it as its description.
    for (const DescribedEntry& described : DescribedEntries) {
        label(described.label)->setBuddy(control(described.entry));
        control(described.entry)->setAccessibleDescription(label(described.note)->text());
    }

    connect(startButton, &QPushButton::clicked, this, [this] { controller_.startPressed(); });
    connect(speakerOffButton, &QPushButton::clicked, this, [this] { controller_.speakerOffPressed(); });
    toneAEntry->setFocus();
}

std::string MainWindow::text(MainControl c) const
{
    QWidget* widget = control(c);
    if (auto* entry = qobject_cast<QLineEdit*>(widget))
        return toUtf8(entry->text());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return toUtf8(label->text());
    return toUtf8(static_cast<QPushButton*>(widget)->text());
}

void MainWindow::setText(MainControl c, std::string_view text)
{
    QWidget* widget = control(c);
    if (auto* entry = qobject_cast<QLineEdit*>(widget))
        entry->setText(toQString(text));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(toQString(text));
    else
        static_cast<QPushButton*>(widget)->setText(toQString(text));
}

void MainWindow::setShown(MainControl c, bool shown) { control(c)->setVisible(shown); }

void MainWindow::showInfoDialog() { infoDialog_.showModal(); }

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        centreOnScreen(*this);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    controller_.closing();
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program.
    application_.terminate();
}

} // namespace tonkel
