/*
 * Carries out the actions that the control item's menu entries name. `tryToPerform` looks a name
 * up in a fixed table and calls the method found with the entry that sent it. Toggling a section
 * and applying a profile read their argument from that entry's represented object; the other
 * actions ignore the sender.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/AppKit/MenuItem.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"

#include <map>

namespace vell {

bool ControlItem::tryToPerform(std::string_view action, const MenuItem& sender) {
    requireMainActor();
    using Action = void (ControlItem::*)(const MenuItem&);
    // Names must match exactly, trailing colon included. The keys only view their text, which is
    // fine for string literals, as these last as long as the program.
    static const std::map<std::string_view, Action> kActions{
        {"applyProfileFromMenu:", &ControlItem::applyProfileFromMenu},
        {"checkForUpdates", &ControlItem::checkForUpdates},
        {"disableAllTriggerFeatureFlags", &ControlItem::disableAllTriggerFeatureFlags},
        {"openDonateURL", &ControlItem::openDonateURL},
        {"restartFromMenu", &ControlItem::restartFromMenu},
        {"showSearchPanel", &ControlItem::showSearchPanel},
        {"toggleMenuBarSectionFor:", &ControlItem::toggleMenuBarSection},
    };
    const auto found = kActions.find(action);
    // False tells the caller that nothing was run and the name is not one of these.
    if (found == kActions.end()) return false;
    (this->*found->second)(sender);
    return true;
}

// The menu offers only enabled sections, so unlike a click this does not ask.
void ControlItem::toggleMenuBarSection(const MenuItem& sender) {
    // The pointer form of `any_cast` gives null instead of throwing, so an entry with no object or
    // one of another type is ignored.
    if (const auto* name = std::any_cast<MenuBarSectionName>(&sender.representedObject)) sections_.toggle(*name, false);
}

void ControlItem::showSearchPanel(const MenuItem& /*sender*/) { dependencies_.application.showSearchPanel(); }

void ControlItem::disableAllTriggerFeatureFlags(const MenuItem& /*sender*/) {
    dependencies_.triggerFeatureFlags.disableAll();
}

// A file that cannot be applied leaves everything as it was, unreported.
void ControlItem::applyProfileFromMenu(const MenuItem& sender) {
    if (const UUID* id = std::any_cast<UUID>(&sender.representedObject)) {
        dependencies_.application.applyProfileFromMenu(*id, nullptr);
    }
}

void ControlItem::checkForUpdates(const MenuItem& /*sender*/) { dependencies_.application.checkForUpdates(); }

void ControlItem::openDonateURL(const MenuItem& /*sender*/) {
    // Without a donation URL in the constants the entry does nothing, though it is still in the
    // menu.
    if (const auto& url = dependencies_.constants.donateURL()) dependencies_.workspace.openURL(url->absoluteString());
}

void ControlItem::restartFromMenu(const MenuItem& /*sender*/) {
    dependencies_.application.relaunch();
}

}  // namespace vell
