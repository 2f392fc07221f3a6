#pragma once

#include "Vell/UI/Triggers/TriggersPaneModel.h"

#include <QPalette>
#include <QPixmap>

namespace vell {

// The picture that follows the pointer while a trigger row is dragged, whichever part of the row the drag began
// on: a card 560 wide on the window's material with a faint outline and shadow, holding the handle, the priority
// number, the trigger's label on one line, the live status and a drawn switch showing whether the trigger is on.
// Drawn in the appearance of `window`, the palette of the row's window, for `devicePixelRatio`.
QPixmap triggerDragCard(const TriggerRowState& state, const QPalette& window, qreal devicePixelRatio);

}  // namespace vell
