#pragma once

#include <QString>

namespace vell {

// The one type a drag of the layout editor carries, with empty data: the application's bundle identifier followed
// by ".layout-bar-item". The dragged view is found through the drag's source, never through the data.
const QString& layoutBarItemDragType();

}  // namespace vell
