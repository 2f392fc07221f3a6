#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Screens/Screen.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/MenuBar/InlineSpace.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <memory>
#include <optional>

namespace vell {

class AdvancedSettings;
class DisplaySettingsManager;
class GeneralSettings;
class Hotkey;
class HotkeysSettings;
class ItemCacheSource;
class MenuBarManager;

// One section of the menu bar and the control item that divides it off. A show decides where the section's
// items go (inline, inline once the application menus are hidden, or the Zel bar), drives every section's
// control item and starts the rehide timer; a hide on any section hides all three. Every operation does nothing,
// or gives its neutral value, until the manager's set-up has started the section. Main thread only.
class MenuBarSection {
public:
    // What a section works with, all of which outlive it: what its control item works with, the manager that owns
    // the three sections (and carries out the shows and hides of the control items' clicks), the hotkeys and
    // per-display settings, and the item cache its placement and rehiding read.
    struct Dependencies {
        ControlItem::Dependencies controlItem;
        MenuBarManager& owner;
        HotkeysSettings& hotkeys;
        DisplaySettingsManager& displays;
        ItemCacheSource& items;
    };

    MenuBarSection(MenuBarSectionName name, Dependencies dependencies);
    ~MenuBarSection();
    MenuBarSection(const MenuBarSection&) = delete;
    MenuBarSection& operator=(const MenuBarSection&) = delete;

    MenuBarSectionName name() const { return name_; }
    ControlItem& controlItem() const { return *controlItem_; }

    // Once, from the manager's set-up: from then on the section acts.
    void start() { isStarted_ = true; }
    // The hotkey that toggles this section; none for the visible section or before the start.
    std::shared_ptr<Hotkey> hotkey() const;

    // The state the section wants for its control item; every assignment is published, equal or not.
    Observable<ControlItem::HidingState> desiredState{ControlItem::HidingState::hideSection, Notify::always};

    // The visible section always; the others while their control item's status item is visible.
    bool isEnabled() const;
    // Whether the section counts as hidden: with the Zel bar in use, unless its control item shows or the bar
    // shows its counterpart; else unless the bar shows its counterpart, while it wants to be hidden.
    bool isHidden() const;

    // Shows the section, when it is hidden (MenuBarSection+Show.cpp). `triggeredByHotkey` is true for the
    // hotkeys and the URL commands, whose Zel-bar shows follow the location set for hotkeys.
    void show(bool triggeredByHotkey);
    // Hides all three sections, closes the Zel bar, allows show on hover again and stops every section's rehide
    // timer, unless this section is hidden already.
    void hide();
    // Shows the section when it is hidden, else hides the sections.
    void toggle(bool triggeredByHotkey);
    // Turns the desired state into the control item's state for the screen given, else the one with the pointer,
    // the active menu bar's or the main one. Hidden items stay shown only where the pointer and the active menu
    // bar share a display that always shows them and does not use the Zel bar.
    void applyDesiredState(std::optional<Screen> screen = std::nullopt);

    // Placement (MenuBarSection+Placement.cpp).
    //
    // Whether a show goes to the Zel bar: the display's settings ask for it, or items were ejected past the notch
    // while the overflow settings send such shows to the bar.
    bool shouldUseZelBar() const;
    // The cached widths of the visible and hidden sections' items, and the always-hidden section's for it.
    double requiredInlineWidth() const;
    InlineSpaceResult inlineSpaceCheck(const Screen& screen) const;

    // Automatic rehiding (MenuBarSection+Rehide.cpp).
    //
    // (Re)starts the timer for "AutoRehide" with the smart or timed strategy: after the interval it hides the
    // sections, unless the pointer is in the menu bar or by the shown Zel bar, or an item's menu is open, when it
    // waits another full interval.
    void startRehideTimer();
    void cancelRehideTimer() { rehideTask_ = {}; }
    bool hasRehideTimer() const { return rehideTask_ && !rehideTask_.isFinished(); }
    bool isMouseInsideMenuBar() const;

private:
    // Whether the Zel bar shows the section this one is shown with there.
    bool zelBarShowsCounterpart() const;
    void showInZelBar(bool triggeredByHotkey);
    void showInline();
    // The Zel-bar rule for a display: its settings, or items ejected past the notch.
    bool usesZelBarOn(DisplayID display) const;

    const MenuBarSectionName name_;
    const std::unique_ptr<ControlItem> controlItem_;
    MenuBarManager& owner_;
    GeneralSettings& general_;
    AdvancedSettings& advanced_;
    HotkeysSettings& hotkeys_;
    DisplaySettingsManager& displays_;
    ItemCacheSource& items_;
    bool isStarted_ = false;
    TaskHandle<void> rehideTask_;
    const DiagLog diagLog_{"MenuBarSection"};
};

}  // namespace vell
