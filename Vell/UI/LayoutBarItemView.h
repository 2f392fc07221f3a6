#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/UI/LayoutBarArrangedWidget.h"

#include <QString>

namespace vell {

class LayoutBarItemSource;

// The arranged view of one menu-bar item in a layout bar, sized from the item's bounds and usable as a drop
// position only when the item can be moved on the displays, dimmed while it is dragged, controlled by a trigger or
// immovable. What it is made with must outlive it. Main thread only.
class LayoutBarItemView final : public LayoutBarArrangedWidget {
public:
    LayoutBarItemView(const LayoutBarItemSource& source, MenuBarItem item, QWidget* parent = nullptr);

    const MenuBarItem& item() const { return item_; }
    Kind kind() const override { return Kind{item_}; }

    // Whether a view made for `shown` can stand for `item`: where the item sits and whether it is on screen
    // aside, everything a view shows of it agrees.
    static bool showsSameItem(const MenuBarItem& shown, const MenuBarItem& item);
    // Without a captured image: the bounds, the width kept within 14 to 240 points and the height at least 18.
    static QSize frameSize(const MenuBarItem& item);

    bool isControlledByTrigger() const;
    // 0.45 dragged or controlled by a trigger, else 1 when movable and 0.67 when not.
    double opacity() const;
    QString tooltipText() const;

protected:
    // A primary click inside the view with no drag since the press activates the item.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const LayoutBarItemSource& source_;
    const MenuBarItem item_;
    Subscription triggerObservation_;
    bool didBeginDraggingForCurrentClick_ = false;
};

}  // namespace vell
