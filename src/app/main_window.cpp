/*
 * Joins the main window's widgets to the controller. Clicks, menu choices and the closing of the
 * window go to controller_, which reads and changes the controls through the private view
 * functions text, setText, setShown and showInfoDialog. Those find a widget by using its
 * MainControl value as an index into controls_, so buildControls must have filled that array
 * before any of them touches a control.
 */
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

// The members are initialised in the order the class declares them: waveOutput_ takes ownership
// first because controller_ is given a reference to what it points to, and menus_ needs the
// controller's menu model. controls_ is still unset while controller_ is being constructed.
MainWindow::MainWindow(MainWindowServices services, InfoDialog& infoDialog)
    : waveOutput_(std::move(services.waveOutput)),
      controller_({services.application, services.clock, *waveOutput_, services.beeper, services.ports,
                   services.speakerAccess},
                  *this),
      menus_(*menuBar(), mainMenuDesign(), controller_.menu(),
             [this](MenuCommand command) { controller_.menuChosen(command); }),
      infoDialog_(infoDialog)
{
    const FormDesign& design = mainWindowDesign();
    applyFormDesign(*this, design);
    menuBar()->setObjectName(toQString(MainMenuObjectName));
    setWindowIcon(programIcon());

    buildControls();
    // The client area has a fixed size, so the layout holds the window at that size plus the menu
    // bar, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    installFormKeyboard(*this);
}

// Members go in reverse order: menus_ first takes its callback off the controller's menu model,
// then controller_ goes, and waveOutput_ after it.
MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    const FormDesign& design = mainWindowDesign();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(design.clientWidth, design.clientHeight);
    setCentralWidget(client);

    // The qualified name is needed, since the member function of the same name hides the free one.
    const std::vector<QWidget*> widgets = tonkel::buildControls(*client, design.controls);
    // The copy checks no bounds: the design may list at most MainControlCount controls, in the
    // order of MainControl.
    std::copy(widgets.begin(), widgets.end(), controls_.begin());
    const auto label = [this](MainControl c) { return static_cast<QLabel*>(control(c)); };
    const auto button = [this](MainControl c) { return static_cast<QPushButton*>(control(c)); };

    // A screen reader names each entry after the label before it and reads
    // the note behind it as its description.
    for (const DescribedEntry& described : DescribedEntries) {
        label(described.label)->setBuddy(control(described.entry));
        control(described.entry)->setAccessibleDescription(label(described.note)->text());
    }

    connect(button(MainControl::StartButton), &QPushButton::clicked, this,
            [this] { controller_.startPressed(); });
    connect(button(MainControl::SpeakerOffButton), &QPushButton::clicked, this,
            [this] { controller_.speakerOffPressed(); });
    control(MainControl::ToneAEntry)->setFocus();
}

std::string MainWindow::text(MainControl c) const
{
    QWidget* widget = control(c);
    if (auto* entry = qobject_cast<QLineEdit*>(widget))
        return toUtf8(entry->text());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return toUtf8(label->text());
    // Whatever is neither an entry nor a label is taken to be a button, here and in setText.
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

// Returns once the dialog is closed; its own event loop keeps delivering events to the program
// meanwhile.
void MainWindow::showInfoDialog() { infoDialog_.showModal(); }

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A show event also comes when a minimised window is restored; the flag keeps that from moving
    // the window back to the centre.
    if (!shown_) {
        shown_ = true;
        centreOnScreen(*this);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The controller is told before the base class handles the event, while the window and its
    // controls are still there.
    controller_.closing();
    QMainWindow::closeEvent(event);
}

} // namespace tonkel
