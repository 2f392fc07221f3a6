#pragma once

#include <QColor>

namespace vell::labelColors {

// The system's label colours in the light appearance: the primary text's and the secondary (hierarchical) text's.
inline constexpr QColor primary{0, 0, 0, 217};
inline constexpr QColor secondary{0, 0, 0, 128};
// The tertiary label colour, for texts that step back behind secondary ones.
inline constexpr QColor tertiary{0, 0, 0, 66};
// The quaternary label colour, for the faintest outlines and fills.
inline constexpr QColor quaternary{0, 0, 0, 26};
// The separator colour, for hairline borders and dividers.
inline constexpr QColor separator{0, 0, 0, 26};
// The system's orange, for warnings and highlights.
inline constexpr QColor orange{255, 149, 0};
// The system's accent colour, blue.
inline constexpr QColor accent{0, 122, 255};
// The system's green, for texts that report something done.
inline constexpr QColor green{52, 199, 89};
// The primary text's colour in the dark appearance.
inline constexpr QColor primaryDark{255, 255, 255, 217};

}  // namespace vell::labelColors
