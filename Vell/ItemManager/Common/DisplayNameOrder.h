#pragma once

#include <string_view>

namespace vell {

// Whether `left` sorts before `right` as names are shown to the person: case-insensitively, by the user's
// locale's collation where one can be made, else byte order. Names equal but for case are neither before the
// other, so a stable sort keeps their order.
bool precedesCaseInsensitively(std::string_view left, std::string_view right);

}  // namespace vell
