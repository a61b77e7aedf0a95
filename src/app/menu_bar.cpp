#include "app/menu_bar.h"

#include "platform/qt/qt_text.h"
#include "shell/menu_model.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tonkel {

bool MenuItem::isChecked() const { return model_.isChecked(command_); }

QString MenuItem::caption() const { return action_->text(); }

void MenuItem::click() { action_->trigger(); }

void MenuItem::showState()
{
    const QSignalBlocker block(action_);
    const bool checked = isChecked();
    // A plain item shows a check mark only while it is checked.
    action_->setCheckable(action_->actionGroup() != nullptr || checked);
    action_->setChecked(checked);
}

MenuBar::MenuBar(QMenuBar& bar, std::span<const MenuDesign> design, MenuModel& model,
                 std::function<void(MenuCommand)> chosen)
    : model_(model)
{
    for (const MenuDesign& menuDesign : design) {
        QMenu* menu = bar.addMenu(toQString(menuDesign.caption));
        menu->setObjectName(toQString(menuDesign.objectName));
        // The groups only give radio items their look; the rules are the
        // model's, not Qt's.
        std::map<int, QActionGroup*> radioGroups;
        for (const MenuItemDesign& itemDesign : menuDesign.items) {
            QAction* action = menu->addAction(toQString(itemDesign.caption));
            action->setObjectName(toQString(itemDesign.objectName));
            if (itemDesign.radio) {
                QActionGroup*& group = radioGroups[itemDesign.groupIndex];
                if (!group) {
                    group = new QActionGroup(menu);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                }
                group->addAction(action);
            }
            items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(model, itemDesign.command, action)));
            MenuItem* item = items_.back().get();
            item->showState();
            // Qt toggles a checkable action before it reports the trigger;
            // put the program's state back first, so that only the handler
            // decides.
            QObject::connect(action, &QAction::triggered, action, [item, chosen] {
                item->showState();
                chosen(item->command());
            });
        }
    }
    model.onCheckedChanged = [this](MenuCommand command, bool) { item(command).showState(); };
}

MenuBar::~MenuBar() { model_.onCheckedChanged = nullptr; }

MenuItem& MenuBar::item(MenuCommand command)
{
    const auto found = std::find_if(items_.begin(), items_.end(),
                                     [&](const auto& i) { return i->command() == command; });
    if (found == items_.end())
        throw std::logic_error("a menu command without an item");
    return **found;
}

} // namespace tonkel
