/*
 * Describes the menu bar as constant tables, one array of items per menu, gathered in Menus.
 * Callers can walk the whole bar, look an item up by its command or fetch a pager family's item by
 * row.
 */
#include "design/menu_design.h"

#include "pattern/pager_family.h"

#include <stdexcept>

namespace tonkel {
namespace {

using enum MenuCommand;

constexpr MenuItemDesign FileItems[] = {
    {.command = Quit, .objectName = "Beenden1", .caption = "Beenden"},
};
// One item per row of PagerFamilies, in its order; the first is chosen at
// start-up.
constexpr MenuItemDesign FamilyItems[] = {
    {.command = ChooseThreeToneFamily, .objectName = "RE429NTNT1", .caption = PagerFamilies[0].name,
     .radio = true, .checkedAtStart = true, .pagerFamily = 0},
    {.command = ChooseTwoToneFamily, .objectName = "RE429RE3291", .caption = PagerFamilies[1].name,
     .radio = true, .pagerFamily = 1},
};
// pagerFamilyItem indexes by family row, so both tables need the same length.
static_assert(std::size(FamilyItems) == PagerFamilies.size());
// Compares addresses: the item checked at start must stand for the very family whose values fill
// the entries, not an equal copy.
static_assert(&PagerFamilies[0] == &StartupFamily);
constexpr MenuItemDesign OutputItems[] = {
    {.command = ChooseSoundCard, .objectName = "Soundkate1", .caption = "Soundkarte", .radio = true,
     .checkedAtStart = true},
    {.command = ChoosePcSpeaker, .objectName = "PCLautsprecher1", .caption = "PC-Lautsprecher",
     .radio = true},
};
constexpr MenuItemDesign InfoItems[] = {
    {.command = ShowInfo, .objectName = "Info2", .caption = "Info"},
};

constexpr MenuDesign Menus[] = {
    {"Datei1", "Datei", FileItems},
    {"Optionen1", "Pager-Familie", FamilyItems},
    {"Ausagbe1", "Ausgabe", OutputItems},
    {"Info1", "Info", InfoItems},
};

} // namespace

std::span<const MenuDesign> mainMenuDesign() { return Menus; }

const MenuItemDesign& menuItemDesign(MenuCommand command)
{
    for (const MenuDesign& menu : Menus) {
        for (const MenuItemDesign& item : menu.items) {
            if (item.command == command)
                return item;
        }
    }
    // Reached when a MenuCommand value has been added without an item in the tables.
    throw std::logic_error("a menu command without an item");
}

const MenuItemDesign& pagerFamilyItem(int pagerFamily)
{
    // The row must be 0 or 1; the -1 of other items is no valid index.
    return FamilyItems[static_cast<std::size_t>(pagerFamily)];
}

} // namespace tonkel
