#pragma once

#include <span>
#include <string_view>

namespace tonkel {

// What each item of the main menu does when it is chosen.
enum class MenuCommand {
    Quit,
    ChooseThreeToneFamily,
    ChooseTwoToneFamily,
    ChooseSoundCard,
    ChoosePcSpeaker,
    ShowInfo,
};

struct MenuItemDesign {
    MenuCommand command{};
    std::string_view objectName{}; // the item's name on the original form
    std::string_view caption{};
    // Radio items of one submenu with the same group index form a group, of
    // which checking one unchecks the others.
    bool radio = false;
    int groupIndex = 0;
    bool checkedAtStart = false;
    // An item that chooses a pager family: its row in PagerFamilies, whose
    // name is the caption. -1 for every other item.
    int pagerFamily = -1;
};

struct MenuDesign {
    std::string_view objectName{};
    std::string_view caption{};
    std::span<const MenuItemDesign> items{};
};

// The menus of the main window's menu bar, left to right. No caption has an
// access key and no item a shortcut.
inline constexpr std::string_view MainMenuObjectName = "MainMenu1";
std::span<const MenuDesign> mainMenuDesign();
const MenuItemDesign& menuItemDesign(MenuCommand command);
// The item that chooses the family in row `pagerFamily` of PagerFamilies.
const MenuItemDesign& pagerFamilyItem(int pagerFamily);

} // namespace tonkel
