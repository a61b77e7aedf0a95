/*
 * Checks what a key press does on a dialog form once installFormKeyboard() has been applied to it.
 * The fixture builds the form, logs each button click by object name and sends keys to whichever
 * widget has the focus. One parameterized test runs the rows of a table, comparing clicks, focus
 * and entry text after a single key; another presses a shared key several times. The form must be
 * the active window first, or there is no focused widget to send keys to.
 */
#include "platform/qt_widgets/form_keyboard.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace tonkel::test {
namespace {

// A dialog form with what access keys can lead to: a label naming an
// entry, buttons with and without a key, a check box, two buttons sharing a
// key, and a hidden and a disabled one whose keys must not count.
class KeyboardForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setObjectName("form");
        form.resize(400, 300);
        auto* label = new QLabel("&Name", &form);
        label->setGeometry(10, 10, 60, 20);
        entry = new QLineEdit(&form);
        entry->setObjectName("entry");
        entry->setGeometry(80, 10, 120, 20);
        label->setBuddy(entry);
        int top = 40;
        for (const char* text : {"&Speichern", "Weiter", "&Laut", "&Alpha", "&Anders", "&Versteckt",
                                 "&Gesperrt"}) {
            QAbstractButton* button = QString(text) == "&Laut"
                                          ? static_cast<QAbstractButton*>(new QCheckBox(text, &form))
                                          : new QPushButton(text, &form);
            // The caption without its ampersand, so "&Speichern" is found, logged and compared as
            // "Speichern".
            button->setObjectName(QString(text).remove('&'));
            button->setGeometry(10, top, 120, 24);
            top += 30;
            // Push buttons inside a QDialog are auto-default, and Return in the entry would click
            // one of them through the dialog itself.
            if (auto* push = qobject_cast<QPushButton*>(button))
                push->setAutoDefault(false);
            QObject::connect(button, &QAbstractButton::clicked, &form,
                             [this, button] { clicks << button->objectName(); });
        }
        // Past the loop, button means the finder function below again, no longer the loop's
        // pointer.
        button("Versteckt")->hide();
        button("Gesperrt")->setEnabled(false);
        installFormKeyboard(form);

        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    QAbstractButton* button(const char* name) { return form.findChild<QAbstractButton*>(name); }

    // A key as the keyboard sends it: to the control with the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own
        // checks.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
    }

    QDialog form;
    QLineEdit* entry = nullptr;
    QStringList clicks;
};

// One row of the key table. focusOn and focusAfter are object names; an empty clicked list means
// that no button may react to the key.
struct KeyCase {
    const char* name;
    const char* focusOn;
    int key;
    Qt::KeyboardModifiers modifiers;
    QStringList clicked;
    const char* focusAfter;
    QString entryText;
};

// GoogleTest finds this by the argument's type and prints the name instead of the struct's raw
// bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class FormKeyTest : public KeyboardForm, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FormKeyTest, KeyDoesWhatTheOriginalToolkitDid)
{
    const KeyCase& c = GetParam();
    form.findChild<QWidget*>(c.focusOn)->setFocus();
    press(c.key, c.modifiers);
    if (!c.clicked.isEmpty()) {
        // Alt+letter is Qt's own shortcut, which clicks a moment later.
        EXPECT_TRUE(runUntil([&] { return !clicks.isEmpty(); }, 5000));
    }
    // Delivers what is still queued, so that a click nobody expected, or a second one, is in the
    // log before the comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, c.clicked);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focusAfter);
    EXPECT_EQ(entry->text(), c.entryText);
    // A plain QDialog hides itself on Escape; the two Escape rows are there for this check.
    EXPECT_TRUE(form.isVisible());
}

// Read a row as start focus, key, modifiers, clicks, end focus, entry text. AltLetterFromAnEntry
// starts in the entry, sends Alt+S, expects one click on Speichern, and wants the focus still in
// the entry with no "s" typed into it.
const KeyCase KeyCases[] = {
    {"LetterPressesTheButtonWithThatKey", "Weiter", Qt::Key_S, {}, {"Speichern"}, "Weiter", ""},
    {"CapitalLetterToo", "Weiter", Qt::Key_S, Qt::ShiftModifier, {"Speichern"}, "Weiter", ""},
    {"LetterTicksACheckBox", "Weiter", Qt::Key_L, {}, {"Laut"}, "Weiter", ""},
    {"LetterOfALabelMovesToItsEntry", "Weiter", Qt::Key_N, {}, {}, "entry", ""},
    {"LetterFromACheckBox", "Laut", Qt::Key_S, {}, {"Speichern"}, "Laut", ""},
    {"LetterInAnEntryIsText", "entry", Qt::Key_S, {}, {}, "entry", "s"},
    {"AltLetterFromAnEntry", "entry", Qt::Key_S, Qt::AltModifier, {"Speichern"}, "entry", ""},
    {"LetterWithoutAKey", "Weiter", Qt::Key_X, {}, {}, "Weiter", ""},
    {"HiddenButtonsKeyIsNoKey", "Weiter", Qt::Key_V, {}, {}, "Weiter", ""},
    {"DisabledButtonsKeyIsNoKey", "Weiter", Qt::Key_G, {}, {}, "Weiter", ""},
    {"CtrlLetterIsNoAccessKey", "Weiter", Qt::Key_S, Qt::ControlModifier, {}, "Weiter", ""},
    {"ReturnPressesTheFocusedButton", "Weiter", Qt::Key_Return, {}, {"Weiter"}, "Weiter", ""},
    {"KeypadEnterToo", "Weiter", Qt::Key_Enter, Qt::KeypadModifier, {"Weiter"}, "Weiter", ""},
    {"SpacePressesTheFocusedButton", "Weiter", Qt::Key_Space, {}, {"Weiter"}, "Weiter", ""},
    {"ReturnInAnEntryPressesNothing", "entry", Qt::Key_Return, {}, {}, "entry", ""},
    {"ReturnOnACheckBoxPressesNothing", "Laut", Qt::Key_Return, {}, {}, "Laut", ""},
    {"EscapeDoesNotCloseTheForm", "Weiter", Qt::Key_Escape, {}, {}, "Weiter", ""},
    {"EscapeInAnEntryNeither", "entry", Qt::Key_Escape, {}, {}, "entry", ""},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, FormKeyTest, ::testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A key that two captions share moves to each of them in turn and presses
// neither.
TEST_F(KeyboardForm, SharedKeyGoesRoundItsControls)
{
    button("Weiter")->setFocus();
    // From Weiter the first press reaches Alpha, the second Anders, and the third wraps round to
    // Alpha.
    const char* expected[] = {"Alpha", "Anders", "Alpha"};
    for (const char* name : expected) {
        press(Qt::Key_A);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
    EXPECT_TRUE(clicks.isEmpty());
}

} // namespace
} // namespace tonkel::test
