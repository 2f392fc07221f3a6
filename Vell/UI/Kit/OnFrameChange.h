#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Geometry/Geometry.h"

#include <functional>

class QWidget;

namespace vell {

// Calls `perform` with the view's frame in its own coordinates (origin 0, 0 and its size) as it is first laid out
// and whenever that frame changes; a layout that leaves it as it was reports nothing. The hook lives as long as the
// view. Main thread only.
void onFrameChange(QWidget& view, std::function<void(const Rect& frame)> perform);
// The same, writing the frame into `frame`, which must outlive the view.
void onFrameChange(QWidget& view, Observable<Rect>& frame);

}  // namespace vell
