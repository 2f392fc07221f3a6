/*
 * Builds the control item's menu from scratch on each call, so titles, enabled states and key
 * equivalents are those of the moment it is opened. Most entries name an action and have the
 * control item as target; `tryToPerform` turns such a name back into a method call. An action
 * renamed here has to be renamed in its table as well, or the entry is no longer performed there.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/AppKit/Menu.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Foundation/ApplicationMenuItems.h"
#include "Vell/Foundation/MenuText.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/Settings/HotkeysSettings.h"

#include <array>
#include <utility>

namespace vell {

namespace {

using MenuText::localized;
using MenuText::symbol;

// Goes through the table bit by bit: control with shift gives the two matching flags joined, and
// an empty set gives an empty mask. A modifier missing from the table would be dropped silently.
EventFlags modifierMask(Modifiers modifiers) {
    static constexpr std::array<std::pair<Modifiers, EventFlags>, 4> kFlags = {{
        {Modifiers::control, EventFlags::control},
        {Modifiers::option, EventFlags::option},
        {Modifiers::shift, EventFlags::shift},
        {Modifiers::command, EventFlags::command},
    }};
    EventFlags mask{};
    for (const auto& [bit, flag] : kFlags) {
        if (modifiers.contains(bit)) mask = mask | flag;
    }
    return mask;
}

// The hotkey's key, as the current layout types it, with its modifiers; none without a recorded combination.
void setKeyEquivalent(MenuItem& item, const std::shared_ptr<Hotkey>& hotkey, Keyboard& keyboard) {
    // A null hotkey is accepted and treated like one without a combination, so callers can pass on
    // what they got without checking it.
    const auto combination = hotkey ? hotkey->keyCombination() : std::nullopt;
    if (!combination) return;
    item.keyEquivalent = combination->key.character(keyboard);
    item.keyEquivalentModifierMask = modifierMask(combination->modifiers);
}

// English titles that `createMenu` passes to `localized` before they are shown.
struct SectionTitles {
    const char* show;
    const char* hide;
};

// Names other than `alwaysHidden` get the hidden section's titles, so a further section in the
// menu's loop would need a case of its own here.
SectionTitles sectionTitles(MenuBarSectionName name) {
    if (name == MenuBarSectionName::alwaysHidden) return {"Show Always-Hidden Section", "Hide Always-Hidden Section"};
    return {"Show Hidden Section", "Hide Hidden Section"};
}

}  // namespace

std::shared_ptr<Menu> ControlItem::createMenu() {
    requireMainActor();
    const std::string& name = dependencies_.displayName;
    auto menu = std::make_shared<Menu>(name);

    menu->addItem(ApplicationMenuItems::settings(name));
    menu->addItem(MenuItem::separator());

    // The reference is to the entry inside the menu, so the key equivalent set after adding still
    // reaches it.
    MenuItem& search = menu->addItem({.title = localized("Search Menu Bar Items"),
                                      .image = symbol("magnifyingglass", "Search"),
                                      .action = "showSearchPanel",
                                      .target = this});
    setKeyEquivalent(search, dependencies_.hotkeys.hotkey(HotkeyAction::searchMenuBarItems), dependencies_.keyboard);
    menu->addItem(MenuItem::separator());

    const TriggerFeatureFlagsManager& featureFlags = dependencies_.triggerFeatureFlags;
    // The first flag decides whether the entry is there at all. When it is there but no trigger
    // feature is on, it is shown disabled, as there is nothing to turn off.
    if (featureFlags.showsAllOffInMenuBarMenu().get()) {
        menu->addItem({.title = localized("All Trigger Features Off"),
                       .image = symbol("power", "All Trigger Features Off"),
                       .action = "disableAllTriggerFeatureFlags",
                       .target = this,
                       .isEnabled = !featureFlags.enabledRawValues().empty()});
        menu->addItem(MenuItem::separator());
    }

    for (const MenuBarSectionName sectionName : {MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        // The toggle action does not check this again, so the skip here is what keeps a disabled
        // section from being toggled through the menu.
        if (!sections_.isEnabled(sectionName)) continue;
        const SectionTitles titles = sectionTitles(sectionName);
        // Title and symbol tell what choosing the entry will do, not the present state: a hidden
        // section gets "Show" and the open eye, a shown one "Hide" and the struck-out eye.
        const bool isHidden = sections_.isHidden(sectionName);
        const std::string title = localized(isHidden ? titles.show : titles.hide);
        // The section travels in `representedObject` and is read back by its exact type, so it has
        // to be stored as a `MenuBarSectionName`, not as a number or a title.
        MenuItem& item = menu->addItem({.title = title,
                                        .image = SymbolImage{isHidden ? "eye" : "eye.slash", title},
                                        .action = "toggleMenuBarSectionFor:",
                                        .target = this,
                                        .representedObject = sectionName});
        setKeyEquivalent(item, sections_.hotkey(sectionName), dependencies_.keyboard);
    }

    ApplicationMenuItems::addProfiles(*menu, dependencies_.application.profilesMenu(this));
    menu->addItem(MenuItem::separator());

    menu->addItem({.title = localized("Check for Updates…"),
                   .image = symbol("arrow.triangle.2.circlepath", "Check for Updates"),
                   .action = "checkForUpdates",
                   .target = this});
    menu->addItem({.title = localized("Support %@…", name),
                   .image = symbol("heart.circle.fill", "Support"),
                   .action = "openDonateURL",
                   .target = this});
    menu->addItem(MenuItem::separator());

    // Quit has no target, so AppKit looks for a receiver along the responder chain and reaches the
    // application; Restart comes back to the control item.
    ApplicationMenuItems::addQuitAndRestart(*menu, name, {.action = "terminate:"},
                                            {.action = "restartFromMenu", .target = this});
    return menu;
}

}  // namespace vell
