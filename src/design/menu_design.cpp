#include "design/menu_design.h"

#include <stdexcept>

namespace tonkel {
namespace {

using enum MenuCommand;

constexpr MenuItemDesign FileItems[] = {
    {.command = Quit, .objectName = "Beenden1", .caption = "Beenden"},
};
constexpr MenuItemDesign FamilyItems[] = {
    {.command = ChooseThreeToneFamily, .objectName = "RE429NTNT1", .caption = "RE429NT/NT+",
     .radio = true, .checkedAtStart = true},
    {.command = ChooseTwoToneFamily, .objectName = "RE429RE3291", .caption = "RE429/RE329",
     .radio = true},
};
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
    throw std::logic_error("a menu command without an item");
}

} // namespace tonkel
