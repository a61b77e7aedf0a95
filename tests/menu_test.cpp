/*
 * Checks that the menu model and the Qt menu bar built over it agree on which items are checked.
 * The tests either set the state in the model or click an item, then compare both sides with an
 * expected list. A click only reports its command to the callback; a check appears once something
 * calls the model's setChecked, which clears the other radio items of the same submenu and group.
 */
#include "app/menu_bar.h"
#include "shell/menu_model.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace tonkel {
namespace {

using enum MenuCommand;

// Two submenus: two radio groups and a plain item in the first, as the
// toolkit allows, and one radio group in the second.
constexpr MenuItemDesign FirstItems[] = {
    {.command = ChooseThreeToneFamily, .objectName = "Eins", .caption = "Eins", .radio = true},
    {.command = ChooseTwoToneFamily, .objectName = "Zwei", .caption = "Zwei", .radio = true},
    {.command = ChooseSoundCard, .objectName = "Drei", .caption = "Drei", .radio = true, .groupIndex = 1},
    {.command = Quit, .objectName = "Vier", .caption = "Vier"},
};
constexpr MenuItemDesign SecondItems[] = {
    {.command = ChoosePcSpeaker, .objectName = "Fünf", .caption = "Fünf", .radio = true,
     .checkedAtStart = true},
    {.command = ShowInfo, .objectName = "Sechs", .caption = "Sechs", .radio = true},
};
constexpr MenuDesign Menus[] = {{"Erstes", "Erstes", FirstItems}, {"Zweites", "Zweites", SecondItems}};

class MenuRulesTest : public ::testing::Test {
protected:
    // The order of these members matters: menus is built from bar and model and its callback fills
    // chosen, so all three are declared before it and destroyed after it.
    MenuModel model{Menus};
    QMenuBar bar;
    std::vector<MenuCommand> chosen;
    MenuBar menus{bar, Menus, model, [this](MenuCommand c) { chosen.push_back(c); }};

    void expectChecked(std::initializer_list<MenuCommand> checked)
    {
        for (MenuCommand c : {ChooseThreeToneFamily, ChooseTwoToneFamily, ChooseSoundCard, Quit,
                              ChoosePcSpeaker, ShowInfo}) {
            const bool expected = std::find(checked.begin(), checked.end(), c) != checked.end();
            const MenuItem& item = menus.item(c);
            EXPECT_EQ(model.isChecked(c), expected) << item.caption().toStdString();
            EXPECT_EQ(item.action()->isChecked(), expected) << item.caption().toStdString() << " as shown";
        }
    }
};

TEST_F(MenuRulesTest, StartsWithTheDesignsChecks) { expectChecked({ChoosePcSpeaker}); }

TEST_F(MenuRulesTest, CheckingARadioItemUnchecksOnlyItsOwnGroup)
{
    model.setChecked(ChooseThreeToneFamily, true);
    model.setChecked(ChooseSoundCard, true);
    model.setChecked(Quit, true);
    // Only ChooseThreeToneFamily gives way here: ChooseSoundCard has groupIndex 1, Quit is no
    // radio item, and ChoosePcSpeaker sits in the other submenu.
    model.setChecked(ChooseTwoToneFamily, true);
    expectChecked({ChooseTwoToneFamily, ChooseSoundCard, Quit, ChoosePcSpeaker});
}

TEST_F(MenuRulesTest, SettingTheStateAnItemHasChangesNothing)
{
    model.setChecked(ChooseThreeToneFamily, true);
    std::vector<MenuCommand> changed;
    // The handler already in place is wrapped, not dropped, so that a change would still reach the
    // menu while the test records it.
    const auto shown = model.onCheckedChanged;
    model.onCheckedChanged = [&](MenuCommand c, bool checked) {
        changed.push_back(c);
        shown(c, checked);
    };
    model.setChecked(ChooseThreeToneFamily, true);
    // Clearing an item that is already clear must not touch the checked neighbour in its group.
    model.setChecked(ChooseTwoToneFamily, false);
    EXPECT_TRUE(changed.empty());
    expectChecked({ChooseThreeToneFamily, ChoosePcSpeaker});
}

TEST_F(MenuRulesTest, ChoosingAnItemReportsItAndChecksNothingByItself)
{
    model.setChecked(ChooseThreeToneFamily, true);
    menus.item(ChooseTwoToneFamily).click();
    // An item that is already checked is reported too when clicked, and stays checked.
    menus.item(ChooseThreeToneFamily).click();
    menus.item(Quit).click();
    menus.item(ChooseSoundCard).click();
    menus.item(ShowInfo).click();
    EXPECT_EQ(chosen, (std::vector{ChooseTwoToneFamily, ChooseThreeToneFamily, Quit, ChooseSoundCard, ShowInfo}));
    expectChecked({ChooseThreeToneFamily, ChoosePcSpeaker});
}

TEST(MenuBarTest, AHandlerThatChecksItsItemIsWhatTheMenuShows)
{
    MenuModel model{Menus};
    QMenuBar bar;
    MenuBar menus{bar, Menus, model, [&](MenuCommand c) { model.setChecked(c, true); }};
    menus.item(ChooseTwoToneFamily).action()->trigger();
    menus.item(ShowInfo).action()->trigger();
    for (MenuCommand c : {ChooseTwoToneFamily, ShowInfo})
        EXPECT_TRUE(model.isChecked(c) && menus.item(c).action()->isChecked());
    for (MenuCommand c : {ChooseThreeToneFamily, ChoosePcSpeaker})
        EXPECT_FALSE(model.isChecked(c) || menus.item(c).action()->isChecked());
}

} // namespace
} // namespace tonkel
