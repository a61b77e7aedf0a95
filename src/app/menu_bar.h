#pragma once

#include "design/menu_design.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenuBar;

namespace tonkel {

class MenuModel;

// One item of the menu bar: a QAction that shows the item's checked state
// as the program's menu model holds it. Choosing it reports the item and
// checks nothing by itself.
class MenuItem {
public:
    MenuCommand command() const { return command_; }
    bool isChecked() const;
    QString caption() const;
    QAction* action() const { return action_; }
    // Chooses the item as a user would.
    void click();

private:
    friend class MenuBar;
    MenuItem(const MenuModel& model, MenuCommand command, QAction* action)
        : model_(model), command_(command), action_(action) {}
    void showState();

    const MenuModel& model_;
    MenuCommand command_;
    QAction* action_;
};

// The menus of a menu bar, built from their design, showing the states of
// `model` and telling `chosen` which item the user chose.
class MenuBar {
public:
    MenuBar(QMenuBar& bar, std::span<const MenuDesign> design, MenuModel& model,
            std::function<void(MenuCommand)> chosen);
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    MenuItem& item(MenuCommand command);

private:
    MenuModel& model_;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

} // namespace tonkel
