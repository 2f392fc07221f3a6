/*
 * Rearranges a bar while a view is dragged over it. Entering, moving and dropping lead to
 * updateForDragOver, which finds the closest view and moves the source to its place; leaving takes
 * the source out. New orders go through the setArrangedViews overload that takes views, which a
 * freeze does not stop, so a drag can rearrange the very bar it froze.
 */
#include "Vell/UI/Layout/LayoutBarContainer.h"

#include "Vell/UI/Layout/LayoutBarViewMover.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vell {

namespace {

// Where the bar put the view, not where a slide has carried it so far.
int horizontalMiddle(const LayoutBarArrangedWidget& view) {
    return view.placedFrame.x() + view.placedFrame.width() / 2;
}

}  // namespace

LayoutBarArrangedWidget* LayoutBarContainer::closestArrangedView(int x, bool excludingBadge) const {
    LayoutBarArrangedWidget* closest = nullptr;
    int closestDistance = std::numeric_limits<int>::max();
    for (LayoutBarArrangedWidget* view : arrangedViews_) {
        if (excludingBadge && view->kind().isNewItemsBadge()) continue;
        const int distance = std::abs(horizontalMiddle(*view) - x);
        // Strictly less, so of two views equally far away the earlier one wins.
        if (distance < closestDistance) {
            closest = view;
            closestDistance = distance;
        }
    }
    return closest;
}

std::ptrdiff_t LayoutBarContainer::insertionIndex(const std::vector<LayoutBarArrangedWidget*>& views, bool isItemDrag,
                                                  int x) {
    if (!isItemDrag) return 0;
    const auto badge = std::ranges::find_if(views, [](const LayoutBarArrangedWidget* view) {
        return view->kind().isNewItemsBadge();
    });
    if (badge == views.end()) return 0;
    const std::ptrdiff_t index = badge - views.begin();
    // A badge 40 wide at the bar's left edge has its middle at 20: an item at x = 21 goes after
    // it, one at x = 20 before it.
    return x > horizontalMiddle(**badge) ? index + 1 : index;
}

void LayoutBarContainer::takeFromOldContainer(LayoutBarArrangedWidget& source) {
    LayoutBarContainer* old = source.oldContainerInfo ? source.oldContainerInfo->container.data() : nullptr;
    if (old && old != this) old->removeArrangedView(source);
}

Qt::DropAction LayoutBarContainer::updateArrangedViewsForDrag(LayoutBarArrangedWidget* source, QPoint location,
                                                              DragPhase phase) {
    if (!source) return Qt::IgnoreAction;
    switch (phase) {
    case DragPhase::entered:
        // A view new to this bar makes the others jump aside; the layout pass turns animation on
        // again for the moves that follow.
        if (!indexOf(*source)) shouldAnimateNextLayoutPass = false;
        updateForDragOver(*source, location.x(), false);
        break;
    case DragPhase::exited:
        if (indexOf(*source)) {
            shouldAnimateNextLayoutPass = false;
            removeArrangedView(*source);
        }
        break;
    case DragPhase::updated:
        updateForDragOver(*source, location.x(), false);
        break;
    case DragPhase::dropped:
        // A drop is the last chance to place the view, so it does not wait for a slide to finish.
        updateForDragOver(*source, location.x(), true);
        break;
    case DragPhase::ended:
        break;
    }
    return Qt::MoveAction;
}

void LayoutBarContainer::updateForDragOver(LayoutBarArrangedWidget& source, int x, bool evenBesideASlide) {
    const std::optional<std::ptrdiff_t> sourceIndex = indexOf(source);
    // A source without a record gets its place noted before the first move, so a refused drag has
    // somewhere to return to.
    if (!source.oldContainerInfo && sourceIndex) source.oldContainerInfo = LayoutBarArrangedWidget::ContainerInfo{this, *sourceIndex};
    const bool isItemDrag = !source.kind().isNewItemsBadge();
    // For an item drag the badge does not count as a candidate, so a bar holding only the badge
    // takes the branch below and picks a side of it.
    const bool hasCandidates = std::ranges::any_of(arrangedViews_, [&](const LayoutBarArrangedWidget* view) {
        return view->isEnabled && !(isItemDrag && view->kind().isNewItemsBadge());
    });
    if (!hasCandidates) {
        if (sourceIndex) return;
        takeFromOldContainer(source);
        std::vector<LayoutBarArrangedWidget*> views = arrangedViews_;
        views.insert(views.begin() + insertionIndex(views, isItemDrag, x), &source);
        setArrangedViews(std::move(views));
        return;
    }
    LayoutBarArrangedWidget* target = closestArrangedView(x, isItemDrag);
    // Checked after the search, so a disabled view nearest the pointer stops the move instead of
    // passing it on to one farther away.
    if (!target || target == &source || !target->isEnabled) return;
    if (!evenBesideASlide && mover_.isSliding(*target)) return;
    const bool startedHere = source.oldContainerInfo && source.oldContainerInfo->container == this;
    const QRect frame = target->placedFrame;
    // Within its own bar a view moves only once the pointer is inside the target's frame, edges
    // included; for a view from another bar being closest is enough.
    if (startedHere && (x < frame.x() || x > frame.x() + frame.width())) return;
    // Taken before the source is erased. In A, B, C, dragging A onto C uses index 2 and gives B,
    // C, A; dragging C onto A uses 0 and gives C, A, B.
    const std::ptrdiff_t targetIndex = *indexOf(*target);
    std::vector<LayoutBarArrangedWidget*> views = arrangedViews_;
    if (sourceIndex) {
        views.erase(views.begin() + *sourceIndex);
        // With the source taken out first, the target's offset is the same whichever side the source came from.
        views.insert(views.begin() + targetIndex, &source);
    } else {
        takeFromOldContainer(source);
        views = arrangedViews_;
        // A newcomer lands in front of its target: over B in A, B it becomes the middle one of
        // three.
        views.insert(views.begin() + *indexOf(*target), &source);
    }
    setArrangedViews(std::move(views));
}

}  // namespace vell
