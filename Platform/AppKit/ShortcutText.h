#pragma once

#include "Platform/Events/EventConstants.h"

#include <string>
#include <string_view>

namespace vell {

// The glyph of each modifier held, in the order a Mac shows them (⌃⌥⇧⌘); empty for none.
std::string modifierGlyphs(EventFlags modifiers);

// A keyboard shortcut as a Mac writes it, in menus and wherever a hotkey is shown: the modifiers' glyphs and,
// with nothing between, the key's name with the first letter of each word upper case and the rest lower case
// ("⌘,", "⌥⌘Q", "⌃Space"). Bytes outside ASCII (symbols, other scripts) stay as they are.
std::string shortcutText(EventFlags modifiers, std::string_view keyName);

}  // namespace vell
