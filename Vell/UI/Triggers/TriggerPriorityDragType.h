#pragma once

#include "Shared/WindowServer/UUID.h"

#include <QByteArray>
#include <QString>

namespace vell {

// The one type a dragged trigger row carries, the application's own "com.dravik.Vell.trigger-priority", so that
// the rows take nothing else.
const QString& triggerPriorityDragType();

// What the drag carries: the trigger id's upper-case text in UTF-8. Nothing reads it back: the pane knows which
// trigger it dragged.
QByteArray triggerPriorityDragData(const UUID& id);

}  // namespace vell
