#pragma once

#include <QColor>

namespace vell {

// The system's orange, in which a dragged row is outlined and the line where it would land is drawn.
inline constexpr QColor kTriggerDragOrange{255, 149, 0};

}  // namespace vell
