#pragma once

#include "Vell/Profiles/Profile.h"

#include <stdexcept>
#include <string_view>

namespace vell {

// A profile file that does not read as a profile.
class ProfileDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a profile from the JSON of its file, leniently: a missing or null "id" is a fresh random one, a missing
// or null "name" is "Untitled", a missing or null "menuBarLayout" (or its "customNames") is empty and a missing
// or null "itemHotkeys" none; keys it does not know are ignored. Throws ProfileDecodingError for text that is no
// JSON object, for an "id" that is no UUID text or a "name" that is no text, and for custom names that are no
// object of texts or item hotkeys that are no object of Base64 texts.
class ProfileDecoder {
public:
    Profile decode(std::string_view json) const;
};

}  // namespace vell
