#include "support/window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tonkel::test {
namespace {

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Every object of the window that a screen reader would offer the user: the
// visible part of the accessibility tree.
void visitVisible(QAccessibleInterface* iface, const std::function<void(QAccessibleInterface*)>& visit)
{
    if (!iface || iface->state().invisible)
        return;
    visit(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        visitVisible(iface->child(i), visit);
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QAccessible::setActive(true);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Where a key goes: the open menu, else the widget with the focus.
    static QWidget* keyTarget()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        return QApplication::focusWidget();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = keyTarget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    // The widgets that Tab (or Shift+Tab) visits from the tone-A entry until it comes
    // back to it, the tone-A entry first.
    QList<QWidget*> focusCycle(bool forward)
    {
        ui.toneAEntry->setFocus();
        QList<QWidget*> cycle;
        for (int i = 0; i < 20; ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused || (i > 0 && focused == ui.toneAEntry))
                break;
            cycle << focused;
            QTest::keyClick(focused, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
        }
        return cycle;
    }

    WindowFixture f;
    MainWindow& form = *f.form;
    WindowParts& ui = f.ui;
};

TEST_F(AccessibilityTest, EntriesAreNamedAfterTheirLabelsAndDescribedByTheirNotes)
{
    struct Expected {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
        QString description;
    };
    const Expected table[] = {
        {ui.toneAEntry, QAccessible::EditableText, "A", "(150-5490 Hz)"},
        {ui.toneBEntry, QAccessible::EditableText, "B", "(150-5490 Hz)"},
        {ui.toneCEntry, QAccessible::EditableText, "C", "(150-5490 Hz)"},
        {ui.passesEntry, QAccessible::EditableText, "Dauer", "Sec"},
        {ui.patternEntry, QAccessible::EditableText, "Tonmuster", "(\"_\" = kein Ton)"},
        {ui.startButton, QAccessible::Button, "Start", ""},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.widget->objectName().toStdString());
        QAccessibleInterface* iface = accessible(e.widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), e.role);
        EXPECT_EQ(iface->text(QAccessible::Name), e.name);
        EXPECT_EQ(iface->text(QAccessible::Description), e.description);
        EXPECT_TRUE(iface->state().focusable);
        EXPECT_FALSE(iface->state().invisible);
    }
    // The entry's value is what it holds, so the reader tells label and
    // value apart.
    EXPECT_EQ(accessible(ui.toneAEntry)->text(QAccessible::Value), "800");

    for (QWidget* hidden : {static_cast<QWidget*>(ui.queueLimitEntry), static_cast<QWidget*>(ui.speakerOffButton)}) {
        SCOPED_TRACE(hidden->objectName().toStdString());
        EXPECT_TRUE(accessible(hidden)->state().invisible);
    }
}

// Whatever the family shows: Tab and Shift+Tab each run through every
// visible control that takes the focus, once, in the designed order and in
// reverse, and each of them has a name to read out.
TEST_F(AccessibilityTest, TabReachesEveryNamedControlInBothDirections)
{
    struct Case {
        const char* family;
        std::function<void()> choose;
        QList<QWidget*> order;
    };
    const Case cases[] = {
        {"RE429NT/NT+", [] {},
         {ui.toneAEntry, ui.toneBEntry, ui.toneCEntry, ui.passesEntry, ui.patternEntry, ui.startButton}},
        {"RE429/RE329", [this] { ui.twoToneFamilyItem.click(); },
         {ui.toneAEntry, ui.toneBEntry, ui.patternEntry, ui.startButton}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        c.choose();

        QList<QWidget*> focusable;
        visitVisible(accessible(&form), [&](QAccessibleInterface* iface) {
            if (!iface->state().focusable)
                return;
            EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty())
                << iface->object()->objectName().toStdString() << " has no accessible name";
            if (auto* widget = qobject_cast<QWidget*>(iface->object()); widget && widget != &form)
                focusable << widget;
        });
        auto byName = [](QList<QWidget*> widgets) {
            QStringList names;
            for (QWidget* w : widgets)
                names << w->objectName();
            return names;
        };
        QList<QWidget*> sortedFocusable = focusable;
        std::sort(sortedFocusable.begin(), sortedFocusable.end());
        QList<QWidget*> sortedOrder = c.order;
        std::sort(sortedOrder.begin(), sortedOrder.end());
        EXPECT_EQ(byName(sortedFocusable), byName(sortedOrder))
            << "focusable: " << byName(focusable).join(' ').toStdString();

        EXPECT_EQ(byName(focusCycle(true)), byName(c.order));
        QList<QWidget*> reverse{c.order.front()};
        for (auto it = c.order.rbegin(); it != c.order.rend() - 1; ++it)
            reverse << *it;
        EXPECT_EQ(byName(focusCycle(false)), byName(reverse));
    }
}

TEST_F(AccessibilityTest, EveryMenuAndItemHasAnEnabledNamedAction)
{
    QStringList menus;
    for (QAction* menuAction : ui.mainMenu->actions()) {
        SCOPED_TRACE(menuAction->text().toStdString());
        ASSERT_NE(menuAction->menu(), nullptr);
        EXPECT_TRUE(menuAction->isEnabled());
        EXPECT_TRUE(menuAction->isVisible());
        menus << menuAction->text();
        for (QAction* item : menuAction->menu()->actions()) {
            EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
            EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
            EXPECT_FALSE(item->text().isEmpty());
            // No caption carries an access key.
            EXPECT_FALSE(item->text().contains('&')) << item->text().toStdString();
        }
    }
    EXPECT_EQ(menus, QStringList({"Datei", "Pager-Familie", "Ausgabe", "Info"}));

    // What a screen reader finds in the menu bar: the four menus by name.
    QAccessibleInterface* bar = accessible(ui.mainMenu);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::MenuBar);
    QStringList read;
    for (int i = 0; i < bar->childCount(); ++i)
        read << bar->child(i)->text(QAccessible::Name);
    EXPECT_EQ(read, menus);
}

// Without a mouse: Alt puts the menu bar under the keyboard, the arrow keys
// move to a menu and open it, Return chooses the item, whose handler runs.
TEST_F(AccessibilityTest, MenuItemsCanBeChosenWithTheKeyboard)
{
    ui.toneAEntry->setFocus();

    struct Step {
        const char* item;
        int menusRight; // from "Datei"
        int itemsDown;  // from the first item
        std::function<bool()> done;
    };
    const Step steps[] = {
        {"PC-Lautsprecher", 2, 1, [this] { return ui.pcSpeakerItem.isChecked(); }},
        {"RE429/RE329", 1, 1, [this] { return ui.twoToneFamilyItem.isChecked() && ui.toneCEntry->isHidden(); }},
        {"Soundkarte", 2, 0, [this] { return ui.soundCardItem.isChecked(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item);
        ASSERT_FALSE(step.done());
        press(Qt::Key_Alt);
        ASSERT_EQ(QApplication::focusWidget(), ui.mainMenu) << "Alt does not reach the menu bar";
        for (int i = 0; i < step.menusRight; ++i)
            press(Qt::Key_Right);
        press(Qt::Key_Down);
        QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr) << "no menu opened";
        for (int i = 0; i < step.itemsDown; ++i)
            press(Qt::Key_Down);
        ASSERT_NE(open->activeAction(), nullptr);
        EXPECT_EQ(open->activeAction()->text(), step.item);
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(step.done());
    }
    // Choosing "Info" opens the dialog; its close button has the focus and
    // is read without the access key's marker.
    QTimer::singleShot(0, &form, [this] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f.info));
        EXPECT_EQ(QApplication::focusWidget(), f.info.closeButton);
        EXPECT_EQ(accessible(f.info.closeButton)->text(QAccessible::Name), "Schließen");
        if (QWidget* focused = QApplication::focusWidget())
            QTest::keyClick(focused, Qt::Key_Space);
        if (f.info.isVisible()) {
            ADD_FAILURE() << "Space left the dialog open";
            f.info.close();
        }
    });
    press(Qt::Key_Alt);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(f.info.isVisible());
}

} // namespace
} // namespace tonkel::test
