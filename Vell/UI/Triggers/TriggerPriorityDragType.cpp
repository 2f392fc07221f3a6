/*
 * Supplies the drag's type name, one shared string built on first call, and the id's text as
 * bytes.
 */
#include "Vell/UI/Triggers/TriggerPriorityDragType.h"

namespace vell {

const QString& triggerPriorityDragType() {
    static const QString type = QStringLiteral("com.dravik.Vell.trigger-priority");
    return type;
}

QByteArray triggerPriorityDragData(const UUID& id) { return QByteArray::fromStdString(id.string()); }

}  // namespace vell
