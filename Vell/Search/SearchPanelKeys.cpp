/*
 * Two pure decisions about key presses, keeping no state and leaving the action itself to the
 * caller.
 */
#include "Vell/Search/SearchPanelKeys.h"

namespace vell {

SearchPanelKeyAction searchPanelKeyAction(std::int64_t keyCode, Modifiers modifiers) {
    if (modifiers != Modifiers::command) return SearchPanelKeyAction::pass;
    switch (keyCode) {
        case kSearchPanelRenameKeyCode:
            return SearchPanelKeyAction::beginRename;
        case kSearchPanelSettingsKeyCode:
            return SearchPanelKeyAction::openSettings;
        default:
            return SearchPanelKeyAction::pass;
    }
}

SearchPanelEscape searchPanelEscape(bool isEditingName, bool isQueryEmpty, bool remembersQuery) {
    // The edit comes first, so that one Escape ends the rename and leaves both query and panel
    // alone.
    if (isEditingName) return SearchPanelEscape::endEdit;
    if (isQueryEmpty || remembersQuery) return SearchPanelEscape::close;
    return SearchPanelEscape::clearQuery;
}

}  // namespace vell
