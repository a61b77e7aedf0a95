#pragma once

#include "design/menu_design.h"

#include <functional>
#include <vector>

namespace tonkel {

// The checked states of the main menu's items, which belong to the program:
// choosing an item changes nothing by itself, only its handler checks it.
// Checking a radio item unchecks the other radio items of its submenu with
// the same group index; setting the state an item has changes nothing.
// Each toolkit's menu shows these states and reports what is chosen.
class MenuModel {
public:
    explicit MenuModel(std::span<const MenuDesign> menus);

    bool isChecked(MenuCommand item) const;
    void setChecked(MenuCommand item, bool checked);

    // Told of every item whose state has changed, after the change.
    std::function<void(MenuCommand item, bool checked)> onCheckedChanged;

private:
    struct Item {
        MenuCommand command;
        int menu;
        bool radio;
        int groupIndex;
        bool checked;
    };
    Item& item(MenuCommand command);
    const Item& item(MenuCommand command) const;
    void change(Item& item, bool checked);

    std::vector<Item> items_;
};

} // namespace tonkel
