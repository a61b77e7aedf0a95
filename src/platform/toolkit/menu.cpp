#include "platform/toolkit/menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace tonkel {

MenuItem::MenuItem(Menu& menu, QAction* action, Kind kind, int groupIndex)
    : menu_(menu), action_(action), kind_(kind), groupIndex_(groupIndex)
{
    // Qt toggles a checkable action before it reports the trigger; put the
    // program's state back first, so that only the handler decides.
    QObject::connect(action_, &QAction::triggered, action_, [this] {
        showState();
        if (onClick)
            onClick();
    });
}

QString MenuItem::caption() const { return action_->text(); }

void MenuItem::setChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    if (checked_ && isRadio())
        menu_.checkedOne(*this);
    for (const auto& item : menu_.items_)
        item->showState();
}

void MenuItem::click() { action_->trigger(); }

void MenuItem::showState()
{
    const QSignalBlocker block(action_);
    // A plain item shows a check mark only while it is checked.
    action_->setCheckable(isRadio() || checked_);
    action_->setChecked(checked_);
}

Menu::Menu(QMenuBar& bar, const QString& caption) : menu_(bar.addMenu(caption)) {}

Menu::~Menu() = default;

MenuItem& Menu::addItem(const QString& caption, MenuItem::Kind kind, int groupIndex)
{
    QAction* action = menu_->addAction(caption);
    if (kind == MenuItem::Kind::Radio) {
        action->setCheckable(true);
        // The group only gives the item its radio look; the rules above are
        // enforced here, not by Qt.
        auto found = std::find_if(radioGroups_.begin(), radioGroups_.end(),
                                  [&](const auto& g) { return g.first == groupIndex; });
        if (found == radioGroups_.end()) {
            auto* group = new QActionGroup(menu_);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            radioGroups_.emplace_back(groupIndex, group);
            found = std::prev(radioGroups_.end());
        }
        found->second->addAction(action);
    }
    items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(*this, action, kind, groupIndex)));
    return *items_.back();
}

void Menu::checkedOne(const MenuItem& checked)
{
    for (const auto& item : items_) {
        if (item.get() != &checked && item->isRadio() &&
            item->groupIndex() == checked.groupIndex())
            item->checked_ = false;
    }
}

} // namespace tonkel
