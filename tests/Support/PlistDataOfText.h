#pragma once

#include <string_view>

#include "Platform/Defaults/PlistValue.h"

namespace vell::test {

// Stored data written as text, as the settings keep their JSON values.
inline PlistData plistDataOf(std::string_view text) { return PlistData(text.begin(), text.end()); }

}  // namespace vell::test
