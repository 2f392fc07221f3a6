#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/UI/LayoutBarArrangedWidget.h"

#include <span>

namespace vell {

// The arranged view of one menu-bar item in a layout bar, sized from the item's bounds and usable as a drop
// position only when the item can be moved on these displays. Main thread only.
class LayoutBarItemView final : public LayoutBarArrangedWidget {
public:
    LayoutBarItemView(MenuBarItem item, std::span<const Rect> displayBounds, QWidget* parent = nullptr);

    const MenuBarItem& item() const { return item_; }
    Kind kind() const override { return Kind{item_}; }

    // Whether a view made for `shown` can stand for `item`: where the item sits and whether it is on screen
    // aside, everything a view shows of it agrees.
    static bool showsSameItem(const MenuBarItem& shown, const MenuBarItem& item);
    // Without a captured image: the bounds, the width kept within 14 to 240 points and the height at least 18.
    static QSize frameSize(const MenuBarItem& item);

private:
    const MenuBarItem item_;
};

}  // namespace vell
