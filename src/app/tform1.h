#pragma once

#include "pattern/tone_pattern.h"
#include "platform/audio/audio_out.h"
#include "platform/platform_family.h"
#include "platform/toolkit/menu.h"
#include "platform/toolkit/timer.h"
#include "speaker/run_table.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace tonkel {

class Application;
class Beeper;
class Clock;
class PortIo;
class Tfrminfo;

// What the main window needs of the machine it runs on.
struct FormEnvironment {
    Application& application;
    Clock& clock;
    std::unique_ptr<TAudioOut> audioOut;
    Beeper& beeper;
    PortIo& ports;
    int platformFamily = HostPlatformFamily;
};

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The main window. It owns every component of the design and the program's
// state, and binds each event to its handler.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    TForm1(FormEnvironment environment, Tfrminfo& frminfo);
    ~TForm1() override;

    // Labels, entries and buttons, by their design names.
    QLabel* Label10;
    QLineEdit* Edit1;
    QLabel* Hz;
    QLabel* Label11;
    QLineEdit* Edit2;
    QLabel* Label1;
    QLabel* Label12;
    QLineEdit* Edit3;
    QLabel* Label14;
    QLabel* Label15;
    QLineEdit* Edit4;
    QLabel* Label16;
    QLabel* Label17;
    QLineEdit* AAABBBCC;
    QLabel* Label2;
    QPushButton* Button2;
    QLineEdit* BufferEdit;
    QPushButton* Button1;

    QMenuBar* MainMenu1;
    Menu Datei1;
    MenuItem& Beenden1;
    Menu Optionen1;
    MenuItem& RE429NTNT1;
    MenuItem& RE429RE3291;
    Menu Ausagbe1;
    MenuItem& Soundkate1;
    MenuItem& PCLautsprecher1;
    Menu Info1;
    MenuItem& Info2;

    std::unique_ptr<TAudioOut> AudioOut1;
    Timer Timer1;
    Timer Timer5;
    Timer Timer2;
    Timer Timer10;

    // The tone pattern model and the window's own playback fields.
    TonePattern Pattern;
    std::int32_t CurrentFreq = 0;
    std::int32_t BufferLimit = 0;
    RunTable Runs;

    // Event handlers.
    void Button2Click();
    void Timer1Timer();
    void Timer5Timer();
    bool AudioOut1FillBuffer(std::uint8_t* Buffer, std::int32_t& Size);
    void Timer2Timer();
    void Timer10Timer();
    void RE429NTNT1Click();
    void RE429RE3291Click();
    void Soundkate1Click();
    void PCLautsprecher1Click();
    void Info2Click();
    void Beenden1Click();
    void FormClose(TCloseAction& Action);
    void Button1Click();

    void StopPlayback();
    void SpeakerTone(std::uint16_t frequency);
    void SpeakerOff();
    std::uint8_t PortIn(std::uint16_t port);
    void PortOut(std::uint16_t port, std::uint8_t value);

    int platformFamily() const { return platformFamily_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void bindEvents();
    // The controls only the three-tone family shows, in the order they are
    // shown and hidden.
    std::array<QWidget*, 6> threeToneControls() const;
    // Runs a handler the way the toolkit dispatches events.
    void dispatch(void (TForm1::*handler)());

    Application& application_;
    Beeper& beeper_;
    PortIo& ports_;
    Tfrminfo& frminfo_;
    const int platformFamily_;
    bool shown_ = false;
};

} // namespace tonkel
