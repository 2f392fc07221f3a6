#pragma once

#include "Platform/Geometry/Geometry.h"

#include <string_view>

namespace vell {

// The size a one-line label needs to show `text` in the tooltip font, in whole points. Needs the process's
// QApplication.
Size intrinsicLabelSize(std::string_view text);

}  // namespace vell
