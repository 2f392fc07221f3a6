#pragma once

#include "Vell/Input/Modifiers.h"

#include <cstdint>

namespace vell {

// What the search panel does with a key pressed while it is open, before its content sees it: Command alone
// (control, option and shift up) with E begins a rename, with comma opens the settings; everything else passes.
enum class SearchPanelKeyAction { pass, beginRename, openSettings };

inline constexpr std::int64_t kSearchPanelRenameKeyCode = 14;
inline constexpr std::int64_t kSearchPanelSettingsKeyCode = 43;

SearchPanelKeyAction searchPanelKeyAction(std::int64_t keyCode, Modifiers modifiers);

// What Escape does: ends a name edit, else closes the panel on an empty query or one that is remembered across
// closes, else clears the query.
enum class SearchPanelEscape { endEdit, close, clearQuery };

SearchPanelEscape searchPanelEscape(bool isEditingName, bool isQueryEmpty, bool remembersQuery);

}  // namespace vell
