/*
 * Builds the main window with its menu bar, entries and buttons, and connects their events to the
 * form's handlers. The constructor sets the starting state, then calls buildControls and after it
 * bindEvents, which needs the buttons to exist. Clicks, menu choices, timer ticks, buffer requests
 * and the close request pass through the application's dispatch. The pager family handlers switch
 * between a three-tone and a two-tone layout by showing or hiding controls and resetting texts.
 * The Beenden item and closing the window both end in Terminate.
 */
#include "app/tform1.h"

#include "app/program_icon.h"
#include "app/tfrminfo.h"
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

#include <limits>
#include <tuple>

namespace tonkel {
namespace {

// The parent owns the label and deletes it. The font goes in before adjustSize, which measures the
// text with it; in the other order the label would keep a size taken from another font.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top,
                  const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize(); // labels size themselves to their text
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& text,
                    const QRect& geometry)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    // No limit of its own: any text a user pastes reaches the Start command.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Neither default nor cancel button: Enter in an entry presses nothing.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// The initialisers run in the order of the members in the header, so a menu must be declared
// before the items added to it. The environment comes by value so that audioOut can be moved out
// of it; it must not be null, as the body dereferences it. The dialog and the services are kept as
// references and have to outlive their use here.
TForm1::TForm1(FormEnvironment environment, Tfrminfo& frminfo)
    : MainMenu1(menuBar()),
      Datei1(*MainMenu1, QStringLiteral("Datei")),
      Beenden1(Datei1.addItem(QStringLiteral("Beenden"))),
      Optionen1(*MainMenu1, QStringLiteral("Pager-Familie")),
      RE429NTNT1(Optionen1.addItem(QStringLiteral("RE429NT/NT+"), MenuItem::Kind::Radio, 0)),
      RE429RE3291(Optionen1.addItem(QStringLiteral("RE429/RE329"), MenuItem::Kind::Radio, 0)),
      Ausagbe1(*MainMenu1, QStringLiteral("Ausgabe")),
      Soundkate1(Ausagbe1.addItem(QStringLiteral("Soundkarte"), MenuItem::Kind::Radio, 0)),
      PCLautsprecher1(Ausagbe1.addItem(QStringLiteral("PC-Lautsprecher"), MenuItem::Kind::Radio, 0)),
      Info1(*MainMenu1, QStringLiteral("Info")),
      Info2(Info1.addItem(QStringLiteral("Info"))),
      AudioOut1(std::move(environment.audioOut)),
      Timer1(environment.clock, 10, true),
      Timer5(environment.clock, 125, false),
      Timer2(environment.clock, 125, false),
      Timer10(environment.clock, 125, false),
      application_(environment.application),
      beeper_(environment.beeper),
      ports_(environment.ports),
      frminfo_(frminfo),
      platformFamily_(environment.platformFamily)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tonkel"));
    setWindowIcon(programIcon());
    setFont(uiFont(UiFontSize::Normal));
    // A single fixed border with a system menu and a minimise box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // These marks must agree with the texts and visible controls that buildControls sets up:
    // RE429NTNT1Click returns at once when its item is checked, so it would not correct a
    // different start.
    Soundkate1.setChecked(true);
    RE429NTNT1.setChecked(true);

    AudioOut1->BufferSize = 512;
    AudioOut1->FrameRate = 11025;

    buildControls();
    bindEvents();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    installFormKeyboard(*this);
}

TForm1::~TForm1() = default;

void TForm1::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(230, 272);
    setCentralWidget(client);

    const QFont big = uiFont(UiFontSize::Big, true);
    const QFont normal = uiFont(UiFontSize::Normal);
    const QString range = QStringLiteral("(150-5490 Hz)");

    Label10 = makeLabel(client, QStringLiteral("Label10"), QStringLiteral("A"), 32, 16, big);
    Edit1 = makeEdit(client, QStringLiteral("Edit1"), QStringLiteral("800"), {56, 16, 65, 21});
    Hz = makeLabel(client, QStringLiteral("Hz"), range, 128, 24, normal);
    Label11 = makeLabel(client, QStringLiteral("Label11"), QStringLiteral("B"), 32, 48, big);
    Edit2 = makeEdit(client, QStringLiteral("Edit2"), QStringLiteral("1010"), {56, 48, 65, 21});
    Label1 = makeLabel(client, QStringLiteral("Label1"), range, 128, 56, normal);
    Label12 = makeLabel(client, QStringLiteral("Label12"), QStringLiteral("C"), 32, 80, big);
    Edit3 = makeEdit(client, QStringLiteral("Edit3"), QStringLiteral("1200"), {56, 80, 65, 21});
    Label14 = makeLabel(client, QStringLiteral("Label14"), range, 128, 88, normal);
    Label15 = makeLabel(client, QStringLiteral("Label15"), QStringLiteral("Dauer"), 24, 120, big);
    Edit4 = makeEdit(client, QStringLiteral("Edit4"), QStringLiteral("5"), {80, 120, 33, 21});
    Label16 = makeLabel(client, QStringLiteral("Label16"), QStringLiteral("Sec"), 120, 128, normal);
    Label17 = makeLabel(client, QStringLiteral("Label17"), QStringLiteral("Tonmuster"), 24, 168, big);
    AAABBBCC = makeEdit(client, QStringLiteral("AAABBBCC"), QStringLiteral("ABCABC__"),
                        {128, 168, 73, 21});
    AAABBBCC->setValidator(new PatternEntryValidator(AAABBBCC));
    Label2 = makeLabel(client, QStringLiteral("Label2"), QStringLiteral("(\"_\" = kein Ton)"),
                       126, 192, normal);
    Button2 = makeButton(client, QStringLiteral("Button2"), QStringLiteral("Start"),
                         {66, 232, 99, 25});
    Button2->setFont(uiFont(UiFontSize::Big));

    // Qt shows a child along with its parent unless it was hidden explicitly, so this entry and
    // Button1 need their own hide calls; otherwise both would appear in the top left corner of the
    // client area.
    BufferEdit = makeEdit(client, QStringLiteral("BufferEdit"), QStringLiteral("0"), {0, 0, 121, 21});
    BufferEdit->setToolTip(QStringLiteral("0 Forever, will queue and play this many buffers"));
    BufferEdit->hide();
    Button1 = makeButton(client, QStringLiteral("Button1"), QStringLiteral("Button1"), {0, 0, 75, 25});
    Button1->hide();

    // A screen reader names each entry after the label before it and reads
    // the note behind it as its description.
    const std::tuple<QLabel*, QLineEdit*, QLabel*> described[] = {
        {Label10, Edit1, Hz},      {Label11, Edit2, Label1},    {Label12, Edit3, Label14},
        {Label15, Edit4, Label16}, {Label17, AAABBBCC, Label2}};
    for (const auto& [label, edit, note] : described) {
        label->setBuddy(edit);
        edit->setAccessibleDescription(note->text());
    }

    const QWidget* tabOrder[] = {Edit1, Edit2, Edit3, Edit4, AAABBBCC, Button2, BufferEdit, Button1};
    // Links neighbours front to back, Edit1 to Edit2, then Edit2 to Edit3: seven calls for eight
    // widgets. The calls must keep this order, as each builds on the chain so far. Tab skips the
    // hidden pair at the end.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(tabOrder[i - 1]), const_cast<QWidget*>(tabOrder[i]));
    Edit1->setFocus();
}

void TForm1::bindEvents()
{
    connect(Button2, &QPushButton::clicked, this, [this] { dispatch(&TForm1::Button2Click); });
    connect(Button1, &QPushButton::clicked, this, [this] { dispatch(&TForm1::Button1Click); });

    Beenden1.OnClick = [this] { dispatch(&TForm1::Beenden1Click); };
    RE429NTNT1.OnClick = [this] { dispatch(&TForm1::RE429NTNT1Click); };
    RE429RE3291.OnClick = [this] { dispatch(&TForm1::RE429RE3291Click); };
    Soundkate1.OnClick = [this] { dispatch(&TForm1::Soundkate1Click); };
    PCLautsprecher1.OnClick = [this] { dispatch(&TForm1::PCLautsprecher1Click); };
    Info2.OnClick = [this] { dispatch(&TForm1::Info2Click); };

    // The inner lambda writes answer and the caller's size by reference, so dispatch has to run it
    // before returning. If it is not run, the result stays false.
    AudioOut1->OnFillBuffer = [this](std::uint8_t* buffer, std::int32_t& size) {
        bool answer = false;
        application_.dispatch([&] { answer = AudioOut1FillBuffer(buffer, size); });
        return answer;
    };

    application_.dispatch([this] {
        Timer1.setOnTimer([this] { dispatch(&TForm1::Timer1Timer); });
        Timer5.setOnTimer([this] { dispatch(&TForm1::Timer5Timer); });
        Timer2.setOnTimer([this] { dispatch(&TForm1::Timer2Timer); });
        Timer10.setOnTimer([this] { dispatch(&TForm1::Timer10Timer); });
    });
}

// Serves handlers without arguments or result. AudioOut1FillBuffer and FormClose take arguments,
// so their callers use application_.dispatch with a lambda of their own.
void TForm1::dispatch(void (TForm1::*handler)())
{
    application_.dispatch([this, handler] { (this->*handler)(); });
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can be shown again after being hidden; the flag then keeps the position the user
    // has given it.
    if (!shown_) {
        shown_ = true;
        centreOnScreen(*this);
    }
}

std::array<QWidget*, 6> TForm1::threeToneControls() const
{
    return {Edit3, Label12, Label14, Label16, Label15, Edit4};
}

void TForm1::RE429NTNT1Click()
{
    // A second click on the chosen family must not overwrite a pattern the user has typed. The
    // test relies on the menu leaving the mark to this handler: if the item were already checked
    // before OnClick ran, the switch would be skipped.
    if (RE429NTNT1.Checked())
        return;
    RE429NTNT1.setChecked(true);
    RE429RE3291.setChecked(false);
    for (QWidget* w : threeToneControls())
        w->show();
    AAABBBCC->setText(QStringLiteral("ABCABC__"));
}

void TForm1::RE429RE3291Click()
{
    if (RE429RE3291.Checked())
        return;
    RE429RE3291.setChecked(true);
    RE429NTNT1.setChecked(false);
    for (QWidget* w : threeToneControls())
        w->hide();
    // The duration entry is now out of sight, so an earlier value such as 12 is replaced, and 5 is
    // what shows after switching back. Edit3 is not reset and returns with the tone it had.
    Edit4->setText(QStringLiteral("5"));
    AAABBBCC->setText(QStringLiteral("AABBAABB"));
}

// Unlike the family handlers, this one and PCLautsprecher1Click set one mark and leave clearing
// the other to the radio group, index 0, that both items were added with.
void TForm1::Soundkate1Click() { Soundkate1.setChecked(true); }

void TForm1::PCLautsprecher1Click() { PCLautsprecher1.setChecked(true); }

void TForm1::Info2Click() { frminfo_.ShowModal(); }

// Terminate is called directly rather than through close, so the speaker step of FormClose is
// repeated here and comes first.
void TForm1::Beenden1Click()
{
    if (platformFamily_ == PlatformFamily9x)
        SpeakerOff();
    application_.Terminate();
}

// Leaves the action as the caller set it, so closeEvent goes on with caFree.
void TForm1::FormClose(TCloseAction&)
{
    if (platformFamily_ == PlatformFamily9x)
        SpeakerOff();
}

void TForm1::Button1Click() { SpeakerOff(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    TCloseAction action = TCloseAction::caFree;
    application_.dispatch([&] { FormClose(action); });
    if (action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program.
    application_.Terminate();
}

} // namespace tonkel
