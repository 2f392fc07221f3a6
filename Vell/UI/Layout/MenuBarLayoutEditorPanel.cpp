/*
 * Passes the set-up on to the editor popover, wrapping the fixed content size in a function that
 * returns it.
 */
#include "Vell/UI/Layout/MenuBarLayoutEditorPanel.h"

namespace vell {

void MenuBarLayoutEditorPanel::performSetup(Content content) {
    MenuBarEditorPopover::performSetup(std::move(content.presentation),
                                       {std::move(content.makeEditor), [size = content.contentSize] { return size; }});
}

}  // namespace vell
