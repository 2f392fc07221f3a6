/*
 * Builds the type string on first use and returns the same object afterwards.
 */
#include "Vell/UI/Layout/LayoutBarDragType.h"

#include "Vell/Items/OwnBundleIdentifier.h"

namespace vell {

const QString& layoutBarItemDragType() {
    static const QString type = QString::fromStdString(bundleIdentifier() + ".layout-bar-item");
    return type;
}

}  // namespace vell
