#include "app/main_window.h"

#include "app/form_controls.h"
#include "app/info_dialog.h"
#include "app/program_icon.h"
#include "app/pattern_entry_validator.h"
#include "app/ui_font.h"
#include "platform/toolkit/form_keyboard.h"
#include "platform/toolkit/forms.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/clock.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <tuple>

namespace tonkel {

MainWindow::MainWindow(MainWindowServices services, InfoDialog& infoDialog)
    : mainMenu(menuBar()),
      fileMenu(*mainMenu, QStringLiteral("Datei")),
      quitItem(fileMenu.addItem(QStringLiteral("Beenden"))),
      familyMenu(*mainMenu, QStringLiteral("Pager-Familie")),
      threeToneFamilyItem(familyMenu.addItem(QStringLiteral("RE429NT/NT+"), MenuItem::Kind::Radio, 0)),
      twoToneFamilyItem(familyMenu.addItem(QStringLiteral("RE429/RE329"), MenuItem::Kind::Radio, 0)),
      outputMenu(*mainMenu, QStringLiteral("Ausgabe")),
      soundCardItem(outputMenu.addItem(QStringLiteral("Soundkarte"), MenuItem::Kind::Radio, 0)),
      pcSpeakerItem(outputMenu.addItem(QStringLiteral("PC-Lautsprecher"), MenuItem::Kind::Radio, 0)),
      infoMenu(*mainMenu, QStringLiteral("Info")),
      infoItem(infoMenu.addItem(QStringLiteral("Info"))),
      application_(services.application),
      infoDialog_(infoDialog),
      platformFamily_(services.platformFamily),
      waveOutput_(std::move(services.waveOutput)),
      soundCardPlayer_(pattern_, *waveOutput_, services.clock, services.application.dialogs()),
      timerChipPlayer_(pattern_, services.ports, services.clock),
      beepPlayer_(pattern_, services.beeper, timerChipPlayer_, services.clock,
                  services.platformFamily),
      startCommand_(pattern_, *waveOutput_, soundCardPlayer_.slotTimer(), beepPlayer_.startTimer(),
                    services.application.dialogs())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tonkel"));
    setWindowIcon(programIcon());
    setFont(uiFont(UiFontSize::Normal));
    // A single fixed border with a system menu and a minimise box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    soundCardItem.setChecked(true);
    threeToneFamilyItem.setChecked(true);

    buildControls();
    bindEvents();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    installFormKeyboard(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(230, 272);
    setCentralWidget(client);

    const QFont big = uiFont(UiFontSize::Big, true);
    const QFont normal = uiFont(UiFontSize::Normal);
    const QString range = QStringLiteral("(150-5490 Hz)");

    // Object names are the original form's control names.
    toneALabel = makeLabel(client, QStringLiteral("Label10"), QStringLiteral("A"), 32, 16, big);
    toneAEntry = makeEntry(client, QStringLiteral("Edit1"), QStringLiteral("800"), {56, 16, 65, 21});
    toneARangeLabel = makeLabel(client, QStringLiteral("Hz"), range, 128, 24, normal);
    toneBLabel = makeLabel(client, QStringLiteral("Label11"), QStringLiteral("B"), 32, 48, big);
    toneBEntry = makeEntry(client, QStringLiteral("Edit2"), QStringLiteral("1010"), {56, 48, 65, 21});
    toneBRangeLabel = makeLabel(client, QStringLiteral("Label1"), range, 128, 56, normal);
    toneCLabel = makeLabel(client, QStringLiteral("Label12"), QStringLiteral("C"), 32, 80, big);
    toneCEntry = makeEntry(client, QStringLiteral("Edit3"), QStringLiteral("1200"), {56, 80, 65, 21});
    toneCRangeLabel = makeLabel(client, QStringLiteral("Label14"), range, 128, 88, normal);
    passesLabel = makeLabel(client, QStringLiteral("Label15"), QStringLiteral("Dauer"), 24, 120, big);
    passesEntry = makeEntry(client, QStringLiteral("Edit4"), QStringLiteral("5"), {80, 120, 33, 21});
    passesUnitLabel = makeLabel(client, QStringLiteral("Label16"), QStringLiteral("Sec"), 120, 128, normal);
    patternLabel = makeLabel(client, QStringLiteral("Label17"), QStringLiteral("Tonmuster"), 24, 168, big);
    patternEntry = makeEntry(client, QStringLiteral("AAABBBCC"), QStringLiteral("ABCABC__"),
                            {128, 168, 73, 21});
    patternEntry->setValidator(new PatternEntryValidator(patternEntry));
    patternNoteLabel = makeLabel(client, QStringLiteral("Label2"), QStringLiteral("(\"_\" = kein Ton)"),
                                 126, 192, normal);
    startButton = makeButton(client, QStringLiteral("Button2"), QStringLiteral("Start"),
                             {66, 232, 99, 25});
    startButton->setFont(uiFont(UiFontSize::Big));

    queueLimitEntry = makeEntry(client, QStringLiteral("BufferEdit"), QStringLiteral("0"), {0, 0, 121, 21});
    queueLimitEntry->setToolTip(QStringLiteral("0 Forever, will queue and play this many buffers"));
    queueLimitEntry->hide();
    speakerOffButton = makeButton(client, QStringLiteral("Button1"), QStringLiteral("Button1"), {0, 0, 75, 25});
    speakerOffButton->hide();

    // A screen reader names each entry after the label before it and reads
    // the note behind it as its description.
    const std::tuple<QLabel*, QLineEdit*, QLabel*> described[] = {
        {toneALabel, toneAEntry, toneARangeLabel},
        {toneBLabel, toneBEntry, toneBRangeLabel},
        {toneCLabel, toneCEntry, toneCRangeLabel},
        {passesLabel, passesEntry, passesUnitLabel},
        {patternLabel, patternEntry, patternNoteLabel}};
    for (const auto& [label, edit, note] : described) {
        label->setBuddy(edit);
        edit->setAccessibleDescription(note->text());
    }

    QWidget* const tabOrder[] = {toneAEntry,   toneBEntry,  toneCEntry,      passesEntry,
                                 patternEntry, startButton, queueLimitEntry, speakerOffButton};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    toneAEntry->setFocus();
}

void MainWindow::bindEvents()
{
    connect(startButton, &QPushButton::clicked, this, [this] { dispatch([this] { start(); }); });
    connect(speakerOffButton, &QPushButton::clicked, this,
            [this] { dispatch([this] { timerChipPlayer_.speakerOff(); }); });

    quitItem.onClick = [this] { dispatch([this] { quit(); }); };
    threeToneFamilyItem.onClick = [this] { dispatch([this] { chooseThreeToneFamily(); }); };
    twoToneFamilyItem.onClick = [this] { dispatch([this] { chooseTwoToneFamily(); }); };
    soundCardItem.onClick = [this] { dispatch([this] { chooseSoundCard(); }); };
    pcSpeakerItem.onClick = [this] { dispatch([this] { choosePcSpeaker(); }); };
    infoItem.onClick = [this] { dispatch([this] { showInfo(); }); };

    waveOutput_->onFillBuffer = [this](std::uint8_t* buffer, std::int32_t& size) {
        bool answer = false;
        application_.dispatch([&] { answer = soundCardPlayer_.fillBuffer(buffer, size); });
        return answer;
    };

    // Installing a handler may start a timer, which may fail like any start.
    application_.dispatch([this] {
        soundCardPlayer_.streamStartTimer().setOnTimer([this] {
            dispatch([this] { soundCardPlayer_.startStream(queueLimitEntry->text()); });
        });
        soundCardPlayer_.slotTimer().setOnTimer(
            [this] { dispatch([this] { soundCardPlayer_.beginNextSlot(); }); });
        beepPlayer_.startTimer().setOnTimer([this] { dispatch([this] { beepPlayer_.play(); }); });
        timerChipPlayer_.slotTimer().setOnTimer(
            [this] { dispatch([this] { timerChipPlayer_.beginNextSlot(); }); });
    });
}

void MainWindow::dispatch(const std::function<void()>& handler) { application_.dispatch(handler); }

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        centreOnScreen(*this);
    }
}

std::array<QWidget*, 6> MainWindow::threeToneControls() const
{
    return {toneCEntry, toneCLabel, toneCRangeLabel, passesUnitLabel, passesLabel, passesEntry};
}

void MainWindow::start()
{
    const PagerFamily family =
        twoToneFamilyItem.isChecked() ? PagerFamily::TwoTone : PagerFamily::ThreeTone;
    const SoundOutput output = pcSpeakerItem.isChecked() ? SoundOutput::PcSpeaker : SoundOutput::SoundCard;
    startCommand_.run({toneAEntry->text(), toneBEntry->text(), toneCEntry->text(),
                       passesEntry->text(), patternEntry->text()},
                      family, output);
}

void MainWindow::chooseThreeToneFamily()
{
    if (threeToneFamilyItem.isChecked())
        return;
    threeToneFamilyItem.setChecked(true);
    twoToneFamilyItem.setChecked(false);
    for (QWidget* w : threeToneControls())
        w->show();
    patternEntry->setText(QStringLiteral("ABCABC__"));
}

void MainWindow::chooseTwoToneFamily()
{
    if (twoToneFamilyItem.isChecked())
        return;
    twoToneFamilyItem.setChecked(true);
    threeToneFamilyItem.setChecked(false);
    for (QWidget* w : threeToneControls())
        w->hide();
    passesEntry->setText(QStringLiteral("5"));
    patternEntry->setText(QStringLiteral("AABBAABB"));
}

void MainWindow::chooseSoundCard() { soundCardItem.setChecked(true); }

void MainWindow::choosePcSpeaker() { pcSpeakerItem.setChecked(true); }

void MainWindow::showInfo() { infoDialog_.showModal(); }

void MainWindow::silenceSpeakerOnExit()
{
    if (platformFamily_ == PlatformFamily9x)
        timerChipPlayer_.speakerOff();
}

void MainWindow::quit()
{
    silenceSpeakerOnExit();
    application_.terminate();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    application_.dispatch([this] { silenceSpeakerOnExit(); });
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program.
    application_.terminate();
}

} // namespace tonkel
