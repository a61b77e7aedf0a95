/*
 * Tests the main window, its info dialog and the program icon through the real widgets. Tables
 * describe each window's controls, and expectControls() compares them with what findChild()
 * returns, so object names tie table and window together. The other tests click menu entries, type
 * or paste, and then read the widgets, the controller's pattern and timer, or the recorded
 * dialogs. Tests that send keys through the focus show and activate the window first. The info
 * dialog runs a loop of its own, so its checks are queued before it opens and run inside it.
 */
#include "app/program_icon.h"
#include "support/event_loop.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tonkel::test {
namespace {

// What one control should look like. A null text ({}) leaves the caption unchecked, and position
// and size count only for visible controls.
struct ControlDesign {
    const char* name;
    const char* kind;
    QString text;
    QPoint position;
    QSize size; // empty for labels, which size themselves to their text
    int pixelSize;
    bool bold;
    bool visible;
};

// The last two rows are hidden controls: they must exist with the right class, text and font, but
// their place is left open.
const ControlDesign MainWindowDesign[] = {
    {"Label10", "QLabel", "A", {32, 16}, {}, 16, true, true},
    {"Edit1", "QLineEdit", "800", {56, 16}, {65, 21}, 11, false, true},
    {"Hz", "QLabel", "(150-5490 Hz)", {128, 24}, {}, 11, false, true},
    {"Label11", "QLabel", "B", {32, 48}, {}, 16, true, true},
    {"Edit2", "QLineEdit", "1010", {56, 48}, {65, 21}, 11, false, true},
    {"Label1", "QLabel", "(150-5490 Hz)", {128, 56}, {}, 11, false, true},
    {"Label12", "QLabel", "C", {32, 80}, {}, 16, true, true},
    {"Edit3", "QLineEdit", "1200", {56, 80}, {65, 21}, 11, false, true},
    {"Label14", "QLabel", "(150-5490 Hz)", {128, 88}, {}, 11, false, true},
    {"Label15", "QLabel", "Dauer", {24, 120}, {}, 16, true, true},
    {"Edit4", "QLineEdit", "5", {80, 120}, {33, 21}, 11, false, true},
    {"Label16", "QLabel", "Sec", {120, 128}, {}, 11, false, true},
    {"Label17", "QLabel", "Tonmuster", {24, 168}, {}, 16, true, true},
    {"AAABBBCC", "QLineEdit", "ABCABC__", {128, 168}, {73, 21}, 11, false, true},
    {"Label2", "QLabel", "(\"_\" = kein Ton)", {126, 192}, {}, 11, false, true},
    {"Button2", "QPushButton", "Start", {66, 232}, {99, 25}, 16, false, true},
    {"BufferEdit", "QLineEdit", "0", {}, {}, 11, false, false},
    {"Button1", "QPushButton", "Button1", {}, {}, 11, false, false},
};

const ControlDesign InfoDesign[] = {
    {"Label1", "QLabel", "Tonkel 1.6a", {15, 8}, {}, 16, false, true},
    {"Label5", "QLabel", {}, {15, 32}, {173, 26}, 11, false, true},
    {"Label2", "QLabel", "07.10.2005", {15, 64}, {}, 13, false, true},
    {"Label3", "QLabel", {}, {15, 80}, {}, 11, false, true},
    {"Label4", "QLabel", {}, {15, 96}, {}, 11, false, true},
    {"BitBtn1", "QPushButton", "&Schließen", {69, 128}, {89, 25}, 11, false, true},
};

// QWidget itself has no text(), so each class used in the tables is tried in turn; another class
// gives a null string.
QString textOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return button->text();
    return {};
}


// Taking the array by reference keeps its length N, so the loop covers the whole table without a
// separate count.
template <std::size_t N>
void expectControls(const QWidget& window, const ControlDesign (&design)[N], QSize client)
{
    for (const ControlDesign& d : design) {
        SCOPED_TRACE(d.name);
        const auto* w = window.findChild<QWidget*>(QString::fromLatin1(d.name));
        // Ends this function, not the calling test; the rows after a missing control stay
        // unchecked.
        ASSERT_NE(w, nullptr);
        // className() gives the exact class from the meta-object: a subclass with its own Q_OBJECT
        // would fail here, even though qobject_cast accepts it.
        EXPECT_STREQ(w->metaObject()->className(), d.kind);
        if (!d.text.isNull()) {
            EXPECT_EQ(textOf(w), d.text);
        }
        // Asks whether the control would be visible if the window were, so this also works on a
        // window that hasn't been shown.
        EXPECT_EQ(w->isVisibleTo(&window), d.visible);
        EXPECT_EQ(w->font().pixelSize(), d.pixelSize);
        EXPECT_EQ(w->font().bold(), d.bold);
        if (!d.visible)
            continue;
        EXPECT_EQ(w->pos(), d.position);
        if (!d.size.isEmpty()) {
            EXPECT_EQ(w->size(), d.size);
        }
        // A wrapping label needs enough height for its text at the given width; one without
        // wrapping must be exactly as large as its text asks for.
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height());
            } else {
                EXPECT_EQ(label->size(), label->sizeHint());
            }
        }
        // QRect::right() is left + width - 1. Edit1 at x 56 with width 65 ends at 120, and a
        // client width of 230 allows up to 229.
        EXPECT_LE(w->geometry().right(), client.width() - 1);
        EXPECT_LE(w->geometry().bottom(), client.height() - 1);
    }
}

// form and ui refer into f, so f has to stay declared before them: members are initialised in the
// order of declaration.
class MainWindowTest : public ::testing::Test {
protected:
    WindowFixture f;
    MainWindow& form = *f.form;
    WindowParts& ui = f.ui;
};

TEST_F(MainWindowTest, WindowHasTheDesignedFrameAndClientArea)
{
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tonkel"));
    EXPECT_EQ(form.centralWidget()->size(), QSize(230, 272));
    // The menu bar takes its height on top of the 272 pixels, not out of them.
    EXPECT_EQ(form.centralWidget()->y(), form.menuBar()->height());
    // Equal limits mean the user can't resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.windowIcon().isNull());
    const QRect screen = form.screen()->availableGeometry();
    // The two pixels of slack take up rounding when odd sizes are halved.
    EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(MainWindowTest, ControlsStandAsDesigned)
{
    expectControls(form, MainWindowDesign, {230, 272});
}

TEST_F(MainWindowTest, EntriesShowTheirWholeText)
{
    for (QLineEdit* edit : {ui.toneAEntry, ui.toneBEntry, ui.toneCEntry, ui.passesEntry, ui.patternEntry}) {
        // The widest text expected in each entry: 5490 is the upper limit printed beside the
        // tones, and a pattern holds at most eight characters.
        edit->setText(edit == ui.patternEntry ? "BBBBBBBB" : (edit == ui.passesEntry ? "99" : "5490"));
        const QRect room = edit->contentsRect();
        EXPECT_LT(edit->fontMetrics().horizontalAdvance(edit->text()), room.width())
            << edit->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, MenusHaveTheirItemsInOrderWithTheirInitialChecks)
{
    struct Item {
        QString caption;
        bool radio;
        bool checked;
    };
    // radio is compared only with isCheckable(); that choosing one entry clears the other is
    // tested separately, by clicking.
    const std::vector<std::pair<QString, std::vector<Item>>> expected = {
        {"Datei", {{"Beenden", false, false}}},
        {"Pager-Familie", {{"RE429NT/NT+", true, true}, {"RE429/RE329", true, false}}},
        {"Ausgabe", {{"Soundkarte", true, true}, {"PC-Lautsprecher", true, false}}},
        {"Info", {{"Info", false, false}}},
    };
    const QList<QAction*> menus = form.menuBar()->actions();
    // Has to be an ASSERT, as the loop below indexes menus by the length of expected.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(menus[m]->text(), expected[m].first);
        const QList<QAction*> items = menus[m]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[m].second.size()));
        for (std::size_t i = 0; i < expected[m].second.size(); ++i) {
            const Item& item = expected[m].second[i];
            EXPECT_EQ(items[i]->text(), item.caption);
            EXPECT_EQ(items[i]->isCheckable(), item.radio);
            EXPECT_EQ(items[i]->isChecked(), item.checked);
            EXPECT_TRUE(items[i]->shortcut().isEmpty());
            // Captions carry no access key either, so an ampersand would be an error.
            EXPECT_FALSE(items[i]->text().contains(QLatin1Char('&')));
        }
    }
}

TEST_F(MainWindowTest, OutputChoiceKeepsExactlyOneChecked)
{
    const struct {
        MenuEntry* chosen;
        // Each entry is clicked twice, because a plain checkable action would uncheck itself on
        // the second click.
        bool soundCard;
    } steps[] = {{&ui.pcSpeakerItem, false}, {&ui.pcSpeakerItem, false},
                 {&ui.soundCardItem, true}, {&ui.soundCardItem, true}};
    for (const auto& step : steps) {
        step.chosen->click();
        EXPECT_EQ(ui.soundCardItem.isChecked(), step.soundCard);
        EXPECT_EQ(ui.pcSpeakerItem.isChecked(), !step.soundCard);
    }
}

// Records the order in which the window's controls are shown and hidden.
class VisibilityLog : public QObject {
public:
    QStringList events;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            events << (event->type() == QEvent::Show ? "show " : "hide ") + watched->objectName();
        // False passes the event on, so the controls behave as they would without the log.
        return false;
    }
};

TEST_F(MainWindowTest, FamilySwitchHidesAndShowsInOrderAndSetsTexts)
{
    // A child receives Show only while its parent is visible, so the window is shown first; the
    // filter goes in afterwards to keep the opening itself out of the log.
    form.show();
    VisibilityLog log;
    for (QWidget* w : form.centralWidget()->findChildren<QWidget*>())
        w->installEventFilter(&log);
    ui.toneAEntry->setText("700");
    ui.toneCEntry->setText("1300");
    ui.passesEntry->setText("9");

    ui.twoToneFamilyItem.click();
    // Comparing whole lists fixes the order and also rules out a further control changing. Showing
    // follows the same sequence as hiding, not its reverse.
    EXPECT_EQ(log.events, QStringList({"hide Edit3", "hide Label12", "hide Label14", "hide Label16",
                                       "hide Label15", "hide Edit4"}));
    EXPECT_TRUE(ui.twoToneFamilyItem.isChecked());
    EXPECT_FALSE(ui.threeToneFamilyItem.isChecked());
    // Switching replaces the 9 typed above with 5 and sets the family's own pattern, while the
    // tones stay: even the hidden third entry keeps its 1300.
    EXPECT_EQ(ui.passesEntry->text(), "5");
    EXPECT_EQ(ui.patternEntry->text(), "AABBAABB");
    EXPECT_EQ(ui.toneCEntry->text(), "1300");

    log.events.clear();
    ui.threeToneFamilyItem.click();
    EXPECT_EQ(log.events, QStringList({"show Edit3", "show Label12", "show Label14", "show Label16",
                                       "show Label15", "show Edit4"}));
    EXPECT_EQ(ui.patternEntry->text(), "ABCABC__");
    EXPECT_EQ(ui.passesEntry->text(), "5");
    EXPECT_EQ(ui.toneCEntry->text(), "1300");
    EXPECT_EQ(ui.toneAEntry->text(), "700");
}

TEST_F(MainWindowTest, ChoosingTheCheckedFamilyChangesNothing)
{
    for (MenuEntry* family : {&ui.threeToneFamilyItem, &ui.twoToneFamilyItem}) {
        // In the first round this family is already checked; in the second this click makes the
        // switch. The texts are set after it, so the second click is the one that must leave them
        // alone.
        family->click();
        ui.patternEntry->setText("A_A_A_A_");
        ui.passesEntry->setText("3");
        family->click();
        EXPECT_EQ(ui.patternEntry->text(), "A_A_A_A_");
        EXPECT_EQ(ui.passesEntry->text(), "3");
        EXPECT_TRUE(family->isChecked());
    }
}

// Notes the focused control before each Tab. Eight steps are more than the window has stops, so
// the list also shows where the ring closes: six stops repeat the first two, four stops go round
// twice. A dash marks a moment without focus.
QStringList tabChain(MainWindow& form, WindowParts& ui)
{
    form.show();
    QApplication::setActiveWindow(&form);
    ui.toneAEntry->setFocus();
    QStringList chain;
    for (int i = 0; i < 8; ++i) {
        QWidget* focused = QApplication::focusWidget();
        chain << (focused ? focused->objectName() : QStringLiteral("-"));
        QTest::keyClick(focused ? focused : &form, Qt::Key_Tab);
    }
    return chain;
}

TEST_F(MainWindowTest, TabOrderSkipsHiddenControls)
{
    EXPECT_EQ(tabChain(form, ui), QStringList({"Edit1", "Edit2", "Edit3", "Edit4", "AAABBBCC", "Button2",
                                           "Edit1", "Edit2"}));
    // The next call begins at the first tone entry again, since tabChain() sets the focus itself.
    ui.twoToneFamilyItem.click();
    EXPECT_EQ(tabChain(form, ui), QStringList({"Edit1", "Edit2", "AAABBBCC", "Button2", "Edit1", "Edit2",
                                           "AAABBBCC", "Button2"}));
}

TEST_F(MainWindowTest, EnterInAnEntryDoesNotPressStart)
{
    form.show();
    QApplication::setActiveWindow(&form);
    for (QLineEdit* edit : {ui.toneAEntry, ui.toneBEntry, ui.toneCEntry, ui.passesEntry, ui.patternEntry}) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
    }
    EXPECT_FALSE(form.controller().soundCardPlayer().slotTimer().isEnabled());
    // Start would have copied the entries into the pattern, giving 5 passes and a text, as
    // StartKeyTest expects; 0 and an empty text show that it never ran.
    EXPECT_EQ(form.controller().pattern().passes, 0);
    EXPECT_TRUE(form.controller().pattern().text.empty());
}

struct ButtonKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const ButtonKey& k, std::ostream* os) { *os << k.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added, not
// TestWithParam.
class StartKeyTest : public MainWindowTest, public ::testing::WithParamInterface<ButtonKey> {};

TEST_P(StartKeyTest, KeyOnTheFocusedStartRunsTheStartCommand)
{
    form.show();
    QApplication::setActiveWindow(&form);
    // Without an active window focusWidget() is null, and the key would have no receiver.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ui.startButton->setFocus();
    QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(form.controller().pattern().text, "ABCABC__");
    EXPECT_EQ(form.controller().pattern().passes, 5);
    EXPECT_TRUE(form.controller().soundCardPlayer().slotTimer().isEnabled());
    EXPECT_TRUE(f.dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, StartKeyTest,
                         ::testing::Values(ButtonKey{"Return", Qt::Key_Return, Qt::NoModifier},
                                           ButtonKey{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
                                           ButtonKey{"Space", Qt::Key_Space, Qt::NoModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, PatternEntryTakesCapitalsAndAtMostEightCharacters)
{
    QLineEdit& entry = *ui.patternEntry;
    // Each case either types or pastes. With "ABCDEF" and the cursor at 2, two of the eight places
    // are free, so only XY of "xyz" goes in, giving ABXYCDEF. A full entry refuses a new character
    // instead of pushing one out. The ß stays although its usual capital is the two letters SS,
    // and an emoji counts as one character although it takes two UTF-16 units.
    const struct {
        QString before;
        int cursor;
        QString typed;
        QString pasted;
        QString after;
    } cases[] = {
        {"", 0, "abc_abc_", {}, "ABC_ABC_"},
        {"", 0, "abcdefghij", {}, "ABCDEFGH"},
        {"ABCABC__", 3, "x", {}, "ABCABC__"},
        {"", 0, {}, "xyzxyzxyzxyz", "XYZXYZXY"},
        {"ABCDEF", 2, {}, "xyz", "ABXYCDEF"},
        {"", 0, "äöüß", {}, "ÄÖÜß"},
        {"", 0, {}, "😀😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀😀"},
    };
    form.show();
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed.toStdString() + "\" pasted \"" + c.pasted.toStdString() + "\" into \"" +
                     c.before.toStdString() + "\"");
        entry.setText(c.before);
        // Comes after setText(), which moves the cursor to the end.
        entry.setCursorPosition(c.cursor);
        entry.setFocus();
        // Split by code point, so that each event carries a whole character even if it needs two
        // UTF-16 units.
        for (const uint ch : c.typed.toUcs4()) {
            // Key events carrying the character, as a keyboard of any layout sends them.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                            QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1));
            QApplication::sendEvent(&entry, &press);
        }
        if (!c.pasted.isEmpty()) {
            // paste() reads the application's clipboard, so the text has to be there beforehand.
            QApplication::clipboard()->setText(c.pasted);
            entry.paste();
        }
        EXPECT_EQ(entry.text(), c.after) << c.typed.toStdString() << c.pasted.toStdString();
    }
}

// Text set in the entry, not typed, turns into capitals as well, so Start
// reads a pattern in small letters as the same pattern in capitals.
TEST_F(MainWindowTest, ALowerCasePatternArrivesAtStartAsCapitals)
{
    ui.patternEntry->setText(QStringLiteral("abcabc__"));
    f.pressStart();
    EXPECT_TRUE(f.dialogs.shown.empty());
    EXPECT_EQ(f.pattern().text, "ABCABC__");
}

TEST_F(MainWindowTest, BeendenEndsTheProgramWithoutTheCloseEvent)
{
    form.show();
    bool closeEventRan = false;
    // Watches the form for a close event and lets it through. It writes to the test's local flag
    // by reference, so the flag is declared first and outlives it.
    struct CloseSpy : QObject {
        bool& ran;
        explicit CloseSpy(bool& r) : ran(r) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Close)
                ran = true;
            return false;
        }
    } spy(closeEventRan);
    form.installEventFilter(&spy);
    ui.quitItem.click();
    EXPECT_TRUE(f.app.isTerminated());
    EXPECT_FALSE(closeEventRan);
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgram)
{
    form.show();
    // The other way out: here the close event does run, and it has to end the program too, without
    // a message.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(f.app.isTerminated());
    EXPECT_TRUE(f.dialogs.shown.empty());
}

TEST(ProgramIconTest, IsA32PixelSixteenColourChipWithYellowPins)
{
    const QImage icon = programIconImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_LE(icon.colorCount(), 16);
    // Both counts take only fully opaque pixels of exactly that colour, so a slightly different
    // shade counts for neither. The limits below are minimums out of 1024 pixels.
    int black = 0, yellow = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb c = icon.pixel(x, y);
            if (qAlpha(c) == 255 && qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0)
                ++black;
            if (qAlpha(c) == 255 && qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 0)
                ++yellow;
        }
    }
    EXPECT_GT(black, 150);
    EXPECT_GT(yellow, 40);
    // On the diagonal: the centre and both ends of the body are black.
    EXPECT_EQ(icon.pixel(16, 16), qRgb(0, 0, 0));
    // ORing the two pixels gives opaque black only if neither has a bit of red, green or blue set.
    EXPECT_EQ(icon.pixel(25, 6) | icon.pixel(6, 25), qRgb(0, 0, 0));
}

class InfoDialogTest : public MainWindowTest {
protected:
    // Opens Info from the menu; `whileOpen` runs inside the dialog's loop.
    void openInfo(std::function<void()> whileOpen)
    {
        // Queued before the click, because click() returns only once the dialog is closed; the
        // timer then fires in the dialog's loop. That also keeps the test's locals, which the
        // callbacks capture by reference, alive while they are used.
        QTimer::singleShot(0, [this, whileOpen] {
            whileOpen();
            // Closes the dialog if whileOpen left it open, also after a failed ASSERT, which
            // leaves only the callback. Otherwise click() would never return.
            if (f.info.isVisible())
                f.info.closeButton->click();
        });
        ui.infoItem.click();
    }
};

TEST_F(InfoDialogTest, ShowsItsDesignModallyWithTheFocusOnClose)
{
    // Shows that the callback ran at all; without it, the checks inside could be skipped
    // unnoticed.
    bool checked = false;
    openInfo([&] {
        checked = true;
        EXPECT_EQ(QApplication::activeModalWidget(), &f.info);
        EXPECT_EQ(f.info.windowTitle(), "Info");
        EXPECT_EQ(f.info.size(), QSize(216, 157));
        EXPECT_EQ(f.info.minimumSize(), f.info.maximumSize());
        EXPECT_FALSE(f.info.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(f.info.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(f.info.windowIcon().isNull());
        EXPECT_FALSE(f.info.closeButton->icon().isNull());
        EXPECT_EQ(f.info.focusWidget(), f.info.closeButton);
        expectControls(f.info, InfoDesign, {216, 157});
        // For each widget both sides must agree: the close button takes the focus, and no other
        // widget does.
        for (auto* w : f.info.findChildren<QWidget*>())
            EXPECT_EQ(w->focusPolicy() != Qt::NoFocus, w == f.info.closeButton)
                << w->objectName().toStdString();
        const QRect screen = f.info.screen()->availableGeometry();
        EXPECT_LE((f.info.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(f.info.isVisible());
}

TEST_F(InfoDialogTest, ReopensWhereItWasClosed)
{
    QPoint movedTo;
    openInfo([&] {
        f.info.move(f.info.pos() + QPoint(40, 30));
        // Read back instead of calculated, as the window system may place the window differently
        // from what was asked.
        movedTo = f.info.pos();
        f.info.close(); // the close box hides it as well
    });
    QPoint reopenedAt;
    openInfo([&] { reopenedAt = f.info.pos(); });
    EXPECT_EQ(reopenedAt, movedTo);
}

// One key sent to the close button. closes tells whether the dialog must be gone by the key alone,
// before openInfo() tidies up.
struct InfoKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
};

void PrintTo(const InfoKey& k, std::ostream* os) { *os << k.name; }

class InfoDialogKeyTest : public InfoDialogTest, public ::testing::WithParamInterface<InfoKey> {};

// With the focus on "&Schließen", the dialog's only control: keys that
// press it close the dialog, every other leaves it open.
TEST_P(InfoDialogKeyTest, KeyClosesTheDialogOnlyByItsButton)
{
    const InfoKey& k = GetParam();
    bool pressed = false;
    // Recorded inside the loop, since openInfo() closes the dialog afterwards in any case and its
    // final state proves nothing about the key.
    bool closed = false;
    openInfo([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.info));
        ASSERT_EQ(QApplication::focusWidget(), f.info.closeButton);
        QTest::keyClick(f.info.closeButton, k.key, k.modifiers);
        pressed = true;
        if (k.closes) {
            // Alt+letter is Qt's own shortcut, which clicks a moment later.
            closed = runUntil([&] { return !f.info.isVisible(); }, 5000);
        } else {
            // Gives a click or close that is still queued the chance to happen before the dialog
            // is declared open.
            QCoreApplication::processEvents();
            closed = !f.info.isVisible();
            EXPECT_EQ(QApplication::focusWidget(), f.info.closeButton);
        }
    });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(closed, k.closes);
    EXPECT_FALSE(f.info.isVisible());
}

// S is the access key of "&Schließen" and works alone, with Shift and with Alt, but not with Ctrl.
// Escape, which closes an ordinary QDialog, must do nothing here.
INSTANTIATE_TEST_SUITE_P(
    Keys, InfoDialogKeyTest,
    ::testing::Values(InfoKey{"Return", Qt::Key_Return, Qt::NoModifier, true},
                      InfoKey{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
                      InfoKey{"Space", Qt::Key_Space, Qt::NoModifier, true},
                      InfoKey{"AccessKey", Qt::Key_S, Qt::NoModifier, true},
                      InfoKey{"CapitalAccessKey", Qt::Key_S, Qt::ShiftModifier, true},
                      InfoKey{"AltAccessKey", Qt::Key_S, Qt::AltModifier, true},
                      InfoKey{"Escape", Qt::Key_Escape, Qt::NoModifier, false},
                      InfoKey{"OtherLetter", Qt::Key_X, Qt::NoModifier, false},
                      InfoKey{"CtrlAccessKey", Qt::Key_S, Qt::ControlModifier, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tonkel::test
