#pragma once

#include "Vell/Vocabulary/MenuBarSectionName.h"

namespace vell {

class ControlItem;

// The sections' control items as the item manager reads, rebuilds and repairs them, and the Zel bar it puts away
// before a layout reset. Answered from the menu-bar manager, which is made after the item manager; nothing while
// there is none. Main thread only.
class SectionControlItems {
public:
    // The control item of the section; none without the section.
    virtual ControlItem* controlItem(MenuBarSectionName name) const = 0;
    // Closes the Zel bar's panel.
    virtual void closeZelBar() = 0;

protected:
    ~SectionControlItems() = default;
};

}  // namespace vell
