#include "platform/toolkit/menu.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace tonkel {
namespace {

// Two radio groups and a plain item in one submenu, as the toolkit allows.
class MenuRulesTest : public ::testing::Test {
protected:
    QMenuBar bar;
    Menu menu{bar, QStringLiteral("Ausgabe")};
    MenuItem& first = menu.addItem(QStringLiteral("Eins"), MenuItem::Kind::Radio, 0);
    MenuItem& second = menu.addItem(QStringLiteral("Zwei"), MenuItem::Kind::Radio, 0);
    MenuItem& otherGroup = menu.addItem(QStringLiteral("Drei"), MenuItem::Kind::Radio, 1);
    MenuItem& plain = menu.addItem(QStringLiteral("Vier"));

    void expectShown()
    {
        for (const auto& item : menu.items())
            EXPECT_EQ(item->action()->isChecked(), item->isChecked()) << item->caption().toStdString();
    }
};

TEST_F(MenuRulesTest, CheckingARadioItemUnchecksOnlyItsOwnGroup)
{
    first.setChecked(true);
    otherGroup.setChecked(true);
    plain.setChecked(true);
    second.setChecked(true);
    EXPECT_FALSE(first.isChecked());
    EXPECT_TRUE(second.isChecked());
    EXPECT_TRUE(otherGroup.isChecked());
    EXPECT_TRUE(plain.isChecked());
    expectShown();
}

TEST_F(MenuRulesTest, SettingTheStateAnItemHasChangesNothing)
{
    first.setChecked(true);
    first.setChecked(true);
    EXPECT_TRUE(first.isChecked());
    EXPECT_FALSE(second.isChecked());
    second.setChecked(false);
    EXPECT_TRUE(first.isChecked());
    expectShown();
}

TEST_F(MenuRulesTest, ChoosingAnItemRunsItsHandlerAndChecksNothingByItself)
{
    first.setChecked(true);
    int clicks = 0;
    for (const auto& item : menu.items())
        item->onClick = [&] { ++clicks; };
    second.click();
    first.click();
    plain.click();
    otherGroup.click();
    EXPECT_EQ(clicks, 4);
    EXPECT_TRUE(first.isChecked());
    EXPECT_FALSE(second.isChecked());
    EXPECT_FALSE(otherGroup.isChecked());
    EXPECT_FALSE(plain.isChecked());
    expectShown();
}

TEST_F(MenuRulesTest, AHandlerThatChecksItsItemIsWhatTheMenuShows)
{
    first.setChecked(true);
    second.onClick = [&] { second.setChecked(true); };
    second.action()->trigger();
    EXPECT_TRUE(second.isChecked());
    EXPECT_FALSE(first.isChecked());
    expectShown();
}

} // namespace
} // namespace tonkel
