/*
 * Stands for one menu-bar item in a layout bar and tells a click on it from a drag. The item and
 * the frame size are set at construction, while trigger state is read from the source whenever it
 * is asked for, so a change of the controlled identifiers needs only a repaint. A flag carries the
 * click state across events: press clears it, a move with a button held sets it, and release reads
 * it to decide whether to activate the item.
 */
#include "Vell/UI/LayoutBarItemView.h"

#include "Vell/UI/LayoutBarItemSource.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vell {

LayoutBarItemView::LayoutBarItemView(const LayoutBarItemSource& source, MenuBarItem item, QWidget* parent)
    : LayoutBarArrangedWidget(parent), source_(source), item_(std::move(item)) {
    setAcceptDrops(false);
    resize(frameSize(item_));
    // Judged against the displays as they are now; the observer below does not work it out again.
    isEnabled = item_.isMovable(source_.displayBounds());
    triggerObservation_ = source_.controlledIdentifiers().observe([this](const std::set<std::string>&) { update(); });
}

bool LayoutBarItemView::isControlledByTrigger() const {
    const std::string identifier = item_.tag.tagIdentifier();
    // An item with an empty identifier never counts as controlled, even if the set held an empty
    // string.
    return !identifier.empty() && source_.controlledIdentifiers().get().contains(identifier);
}

double LayoutBarItemView::opacity() const {
    // Tested first, so an immovable item under a trigger gets 0.45, not 0.67.
    if (isDraggingPlaceholder() || isControlledByTrigger()) return 0.45;
    return isEnabled ? 1.0 : 0.67;
}

QString LayoutBarItemView::tooltipText() const {
    return layoutBarItemTooltipText(item_.displayName(), source_.placingTrigger(item_.tag.tagIdentifier()));
}

bool LayoutBarItemView::showsSameItem(const MenuBarItem& shown, const MenuBarItem& item) {
    // Sizes are compared exactly, since the frame is sized from them only in the constructor.
    return shown.windowID == item.windowID && shown.tag == item.tag && shown.ownerPID == item.ownerPID &&
           shown.sourcePID == item.sourcePID && shown.bounds.size.width == item.bounds.size.width &&
           shown.bounds.size.height == item.bounds.size.height && shown.title == item.title;
}

QSize LayoutBarItemView::frameSize(const MenuBarItem& item) {
    // An item of 300 by 12 becomes 240 by 18; fractions round to the nearest whole, so 22.5 gives
    // 23.
    const double width = std::clamp(item.bounds.size.width, 14.0, 240.0);
    const double height = std::max(item.bounds.size.height, 18.0);
    return QSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

void LayoutBarItemView::mousePressEvent(QMouseEvent* event) {
    didBeginDraggingForCurrentClick_ = false;
    LayoutBarArrangedWidget::mousePressEvent(event);
}

void LayoutBarItemView::mouseMoveEvent(QMouseEvent* event) {
    LayoutBarArrangedWidget::mouseMoveEvent(event);
    if (event->buttons() != Qt::NoButton) didBeginDraggingForCurrentClick_ = true;
}

void LayoutBarItemView::mouseReleaseEvent(QMouseEvent* event) {
    LayoutBarArrangedWidget::mouseReleaseEvent(event);
    // Reads and clears the flag in one step, whichever button was released, so a drag cannot
    // suppress the next click.
    const bool dragged = std::exchange(didBeginDraggingForCurrentClick_, false);
    if (event->button() == Qt::LeftButton && !dragged && rect().contains(event->position().toPoint())) {
        source_.activateItem(item_);
    }
}

}  // namespace vell
