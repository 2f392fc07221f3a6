#include "Vell/UI/LayoutBarItemView.h"

#include <algorithm>
#include <cmath>

namespace vell {

LayoutBarItemView::LayoutBarItemView(MenuBarItem item, std::span<const Rect> displayBounds, QWidget* parent)
    : LayoutBarArrangedWidget(parent), item_(std::move(item)) {
    setAcceptDrops(false);
    resize(frameSize(item_));
    isEnabled = item_.isMovable(displayBounds);
}

bool LayoutBarItemView::showsSameItem(const MenuBarItem& shown, const MenuBarItem& item) {
    return shown.windowID == item.windowID && shown.tag == item.tag && shown.ownerPID == item.ownerPID &&
           shown.sourcePID == item.sourcePID && shown.bounds.size.width == item.bounds.size.width &&
           shown.bounds.size.height == item.bounds.size.height && shown.title == item.title;
}

QSize LayoutBarItemView::frameSize(const MenuBarItem& item) {
    const double width = std::clamp(item.bounds.size.width, 14.0, 240.0);
    const double height = std::max(item.bounds.size.height, 18.0);
    return QSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

}  // namespace vell
