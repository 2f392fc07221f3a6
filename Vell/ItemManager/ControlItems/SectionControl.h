#pragma once

#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <memory>

namespace vell {

class Hotkey;

// The sections as the features that show and hide them see them: the control items' clicks, the hotkeys, the
// person's clicks and hovers in the menu bar. The menu-bar manager, which owns the sections, answers. Main thread
// only.
class SectionControl {
public:
    // The visible section always; the others while their control item's status item is visible.
    virtual bool isEnabled(MenuBarSectionName name) const = 0;
    // Whether the section counts as hidden (MenuBarSection::isHidden).
    virtual bool isHidden(MenuBarSectionName name) const = 0;
    // The hotkey that toggles the section; none for the visible section or before the sections start.
    virtual std::shared_ptr<Hotkey> hotkey(MenuBarSectionName name) const = 0;
    // Whether some section is not hidden.
    virtual bool isAnySectionShown() const = 0;
    // Shows the section when it is hidden. `byHotkey` is true for the hotkeys and the URL commands, whose Zel-bar
    // shows follow the location set for hotkeys.
    virtual void show(MenuBarSectionName name, bool byHotkey) = 0;
    // Hides all three sections, unless the named one is hidden already.
    virtual void hide(MenuBarSectionName name) = 0;
    // Shows the section when it is hidden, else hides the sections.
    virtual void toggle(MenuBarSectionName name, bool byHotkey) = 0;
    // A person's toggle, which only an enabled section answers; answers whether it did.
    bool toggleIfEnabled(MenuBarSectionName name) {
        if (!isEnabled(name)) return false;
        toggle(name, false);
        return true;
    }

protected:
    ~SectionControl() = default;
};

}  // namespace vell
