#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/MenuBar/MenuBarSpacer.h"

#include <string>
#include <vector>

namespace vell {

// The spacers' stored form: a JSON array, one object per spacer in order, with "id" (the UUID's canonical
// text), "width" (a number) and, only for a spacer with a colour, "color". Reading clamps each width; a missing
// or mistyped "id" or "width", or a colour that does not read, fails the whole array. A width that is no length (not
// finite, or below zero) is refused for its spacer alone.
//
// Encoding throws SettingsEncodingError for a width or colour that has no stored form; decoding throws
// SettingsDecodingError saying why the data does not read.
PlistData encodeMenuBarSpacers(const std::vector<MenuBarSpacer>& spacers);

// What stored data holds: the spacers that read, in order, and why each one refused alone was.
struct StoredMenuBarSpacers {
    std::vector<MenuBarSpacer> spacers;
    std::vector<std::string> refusals;
};
StoredMenuBarSpacers decodeMenuBarSpacers(const PlistData& data);

}  // namespace vell
