#pragma once

#include <QColor>

namespace vell::labelColors {

// The system's label colours in the light appearance: the primary text's and the secondary (hierarchical) text's.
inline constexpr QColor primary{0, 0, 0, 217};
inline constexpr QColor secondary{0, 0, 0, 128};

}  // namespace vell::labelColors
