#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace tonkel {

class Menu;

// One item of a menu. Its checked state belongs to the program: choosing an
// item runs onClick and changes nothing else, and only the handler checks it.
// Checking a radio item unchecks the other radio items of its menu with the
// same group index; setting the state it already has changes nothing.
class MenuItem {
public:
    enum class Kind { Plain, Radio };

    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    bool isRadio() const { return kind_ == Kind::Radio; }
    int groupIndex() const { return groupIndex_; }
    QString caption() const;

    std::function<void()> onClick;

    // Chooses the item as a user would.
    void click();
    QAction* action() const { return action_; }

private:
    friend class Menu;
    MenuItem(Menu& menu, QAction* action, Kind kind, int groupIndex);
    void showState();

    Menu& menu_;
    QAction* action_;
    Kind kind_;
    int groupIndex_;
    bool checked_ = false;
};

// A submenu of the menu bar and the items it holds.
class Menu {
public:
    Menu(QMenuBar& bar, const QString& caption);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    MenuItem& addItem(const QString& caption, MenuItem::Kind kind = MenuItem::Kind::Plain,
                      int groupIndex = 0);
    QMenu* menu() const { return menu_; }
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }

private:
    friend class MenuItem;
    void checkedOne(const MenuItem& item);

    QMenu* menu_;
    std::vector<std::unique_ptr<MenuItem>> items_;
    std::vector<std::pair<int, QActionGroup*>> radioGroups_;
};

} // namespace tonkel
