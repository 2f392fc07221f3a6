/*
 * Carries a view's drag from its start to its clean-up. The start freezes the bar the view sits in
 * and records its index; a frozen bar ignores the item cache but can still be rearranged by the
 * drag. The end puts a refused view back and unfreezes the bars involved, while an accepted item
 * move does not unfreeze them here.
 */
#include "Vell/UI/Layout/LayoutBarArrangedWidget.h"

#include "Vell/UI/Layout/LayoutBarContainer.h"
#include "Vell/UI/Layout/LayoutBarDragType.h"

#include <QMouseEvent>

#include <cstdio>
#include <cstdlib>

namespace vell {

namespace {

// Unfreezes a bar still frozen, letting it jump into place as it shows the item cache again; a bar met again is
// live by then and left alone.
void unfreezeIfFrozen(LayoutBarContainer* container) {
    if (!container || container->canSetArrangedViews()) return;
    // Set first, because unfreezing rebuilds the bar at once and that layout pass reads the flag.
    container->shouldAnimateNextLayoutPass = false;
    container->setCanSetArrangedViews(true);
}

}  // namespace

LayoutBarArrangedWidget::Kind LayoutBarArrangedWidget::kind() const {
    std::fprintf(stderr, "Subclasses must override kind\n");
    std::abort();
}

LayoutBarArrangedView LayoutBarArrangedWidget::arrangedView() const {
    const Kind what = kind();
    return what.item ? LayoutBarArrangedView::item(what.item->tag.tagIdentifier()) : LayoutBarArrangedView::newItemsBadge();
}

LayoutBarContainer* LayoutBarArrangedWidget::containerSuperview() const {
    return dynamic_cast<LayoutBarContainer*>(parentWidget());
}

void LayoutBarArrangedWidget::setDraggingPlaceholder(bool value) {
    isDraggingPlaceholder_ = value;
    update();
}

bool LayoutBarArrangedWidget::isInLiveContainer() const {
    const LayoutBarContainer* container = containerSuperview();
    return container && container->canSetArrangedViews();
}

void LayoutBarArrangedWidget::beginDrag(const QMouseEvent& event, QPixmap contents) {
    beginDraggingSession({layoutBarItemDragType(), QByteArray(), rect(), std::move(contents)}, *this, *this,
                         event.globalPosition().toPoint());
}

Qt::DropActions LayoutBarArrangedWidget::draggingSourceOperations(bool) const { return Qt::MoveAction; }

void LayoutBarArrangedWidget::draggingSessionWillBegin(QPoint) {
    LayoutBarContainer* container = containerSuperview();
    // Held weakly, like the bar in oldContainerInfo, so a bar destroyed during the drag reads as
    // null when it ends.
    frozenSourceContainer = container;
    if (container) {
        container->setCanSetArrangedViews(false);
        if (const auto index = container->indexOf(*this)) oldContainerInfo = ContainerInfo{container, *index};
    }
    setDraggingPlaceholder(true);
}

void LayoutBarArrangedWidget::draggingSessionEnded(QPoint, Qt::DropAction operation) {
    const std::optional<ContainerInfo> old = oldContainerInfo;
    LayoutBarContainer* const oldContainer = old ? old->container.data() : nullptr;
    LayoutBarContainer* const frozen = frozenSourceContainer.data();
    // Read before the view is put back, which changes its parent.
    LayoutBarContainer* const current = containerSuperview();
    // Cleared before any bar is laid out again, since a bar does not delete a view it drops while
    // that view is still a placeholder.
    setDraggingPlaceholder(false);
    if (operation == Qt::IgnoreAction) {
        // The view goes back before the bars unfreeze: their rebuild reuses only views already in
        // the bar and would otherwise make a second one for the same item.
        if (oldContainer) oldContainer->insertArrangedView(*this, current, old->index);
        for (LayoutBarContainer* container : {current, oldContainer, frozen}) unfreezeIfFrozen(container);
    }
    if (kind().isNewItemsBadge() && oldContainer) {
        unfreezeIfFrozen(oldContainer);
        // Unfreezing rebuilds only a bar that was frozen; this call also covers one that was
        // already live.
        oldContainer->rebuildFromItemCache();
    }
    // The move was accepted but no bar holds the view, so it returns to its old index, with no bar
    // to take it from.
    if (operation != Qt::IgnoreAction && !hasContainer && oldContainer) {
        oldContainer->shouldAnimateNextLayoutPass = false;
        oldContainer->insertArrangedView(*this, nullptr, old->index);
    }
    oldContainerInfo.reset();
    frozenSourceContainer = nullptr;
    // Left outside every bar, the view is shown nowhere any more.
    if (!parentWidget()) deleteLater();
}

}  // namespace vell
