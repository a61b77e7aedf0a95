/*
 * Keeps the items of all menus in one flat list, each with its checked flag, and finds them by
 * command. setChecked() clears the radio peers and then the chosen item's flag is set; both go
 * through change(), which stores the state and reports it.
 */
#include "shell/menu_model.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tonkel {

MenuModel::MenuModel(std::span<const MenuDesign> menus)
{
    // The index of the submenu is stored with each item because the flat list loses it, and group
    // indexes are compared only within one submenu.
    for (std::size_t m = 0; m < menus.size(); ++m) {
        for (const MenuItemDesign& design : menus[m].items)
            items_.push_back({design.command, static_cast<int>(m), design.radio, design.groupIndex,
                              design.checkedAtStart});
    }
}

bool MenuModel::isChecked(MenuCommand command) const { return item(command).checked; }

void MenuModel::setChecked(MenuCommand command, bool checked)
{
    Item& chosen = item(command);
    if (chosen.checked == checked)
        return;
    // Peers are unchecked first, so a listener never sees two items of a group checked. Unchecking
    // a radio item skips this and may leave its group with none checked.
    if (checked && chosen.radio) {
        for (Item& other : items_) {
            if (&other != &chosen && other.radio && other.menu == chosen.menu &&
                other.groupIndex == chosen.groupIndex)
                change(other, false);
        }
    }
    change(chosen, checked);
}

void MenuModel::change(Item& target, bool checked)
{
    if (target.checked == checked)
        return;
    // Stored before the callback, so a listener that calls isChecked() gets the new state.
    target.checked = checked;
    if (onCheckedChanged)
        onCheckedChanged(target.command, checked);
}

MenuModel::Item& MenuModel::item(MenuCommand command)
{
    // Casting const away is valid here because this overload is called on a non-const model.
    return const_cast<Item&>(std::as_const(*this).item(command));
}

const MenuModel::Item& MenuModel::item(MenuCommand command) const
{
    const auto found = std::find_if(items_.begin(), items_.end(),
                                     [&](const Item& i) { return i.command == command; });
    if (found == items_.end())
        throw std::logic_error("a menu command without an item");
    return *found;
}

} // namespace tonkel
