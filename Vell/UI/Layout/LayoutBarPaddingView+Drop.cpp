/*
 * Takes drags of arranged widgets over a bar and turns a drop into a move in the menu bar.
 * Entering claims the source widget and freezes the bar; the later phases act only for that
 * claimed source. A drop then goes one of three ways: the badge updates the placement of new
 * items, the application's own icon is refused outside the visible section, and any other item
 * gets a destination from its neighbours or the section's divider and goes to startMove. Paths
 * that end without a move unfreeze the bars themselves.
 */
#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutEditorMoveHost.h"

#include <algorithm>

namespace vell {

// Null when the drag has no source widget or one that is not an arranged widget; the callers
// refuse or ignore such a drag.
LayoutBarArrangedWidget* LayoutBarPaddingView::arrangedSource(const DraggingInfo& info) {
    return dynamic_cast<LayoutBarArrangedWidget*>(qobject_cast<QWidget*>(info.sourceView.data()));
}

// A bar takes the drag that began in it, any drag while it is live, and the one it took before; another drag
// froze it otherwise.
Qt::DropAction LayoutBarPaddingView::draggingEntered(const DraggingInfo& info) {
    // While a move is being stabilized the bar takes no new drag, so its arrangement stays as the
    // running move left it.
    if (isStabilizing_) return Qt::IgnoreAction;
    LayoutBarArrangedWidget* source = arrangedSource(info);
    if (!source) return Qt::IgnoreAction;
    const bool accepts = source->frozenSourceContainer == container_ || container_->canSetArrangedViews() ||
                         source == acceptedDraggingSource_;
    if (!accepts) return Qt::IgnoreAction;
    acceptedDraggingSource_ = source;
    // From here canSetArrangedViews() no longer lets a drag in, so entering again is accepted only
    // for the bar's own source or the one claimed above.
    container_->setCanSetArrangedViews(false);
    return forwardDrag(info, LayoutBarContainer::DragPhase::entered);
}

Qt::DropAction LayoutBarPaddingView::draggingUpdated(const DraggingInfo& info) {
    if (isStabilizing_) return Qt::IgnoreAction;
    LayoutBarArrangedWidget* source = arrangedSource(info);
    if (!source || source != acceptedDraggingSource_) return Qt::IgnoreAction;
    return forwardDrag(info, LayoutBarContainer::DragPhase::updated);
}

void LayoutBarPaddingView::draggingEnded(const DraggingInfo& info) {
    if (isStabilizing_) return;
    LayoutBarArrangedWidget* source = arrangedSource(info);
    // After a drop the claim is already cleared, so the end of that same drag stops here and the
    // container gets no ended phase after the dropped one.
    if (!source || source != acceptedDraggingSource_) return;
    forwardDrag(info, LayoutBarContainer::DragPhase::ended);
}

// The bar the drag began in stays frozen until the drag ends.
void LayoutBarPaddingView::draggingExited(const DraggingInfo& info) {
    if (isStabilizing_ || !acceptedDraggingSource_) return;
    LayoutBarArrangedWidget* source = arrangedSource(info);
    // The claim was found non-null above, so equality also proves that source is not null before
    // it is used below.
    if (source != acceptedDraggingSource_) return;
    forwardDrag(info, LayoutBarContainer::DragPhase::exited);
    if (source->frozenSourceContainer != container_) unfreezeQuietly(container_);
    acceptedDraggingSource_ = nullptr;
}

bool LayoutBarPaddingView::performDragOperation(const DraggingInfo& info) {
    LayoutBarArrangedWidget* source = arrangedSource(info);
    if (!source || source != acceptedDraggingSource_) return false;
    // Cleared before the branches, so that no outcome of the drop, refused or not, leaves a claim
    // on a widget that may go away.
    acceptedDraggingSource_ = nullptr;
    forwardDrag(info, LayoutBarContainer::DragPhase::dropped);
    const std::optional<MenuBarItem> item = source->kind().item;
    if (!item) return dropNewItemsBadge(*source);
    if (item->tag == MenuBarItemTag::visibleControlItem() && section_ != MenuBarSectionName::visible) {
        return refuseOwnIcon(*source);
    }
    return dropItem(*source, *item);
}

bool LayoutBarPaddingView::refuseOwnIcon(LayoutBarArrangedWidget& source) {
    const std::string name = displayName();
    Alert alert = warningAlert(formatLocalized(localized("Cannot move %@ icon."), name),
                               formatLocalized(localized("The %@ icon must always remain in the visible section."), name));
    if (QWidget* host = sheetWindow()) alert.beginSheetModal(*host, [](ModalResponse) {});
    // The view is taken out of the arrangement as if the drag had left, and only then are the bars
    // unfrozen. The old bar is skipped when it is this one, which was unfrozen just before.
    // Returning false reports the drop as refused.
    container_->updateArrangedViewsForDrag(&source, {}, LayoutBarContainer::DragPhase::exited);
    source.hasContainer = false;
    unfreezeQuietly(container_);
    LayoutBarContainer* old = source.oldContainerInfo ? source.oldContainerInfo->container.data() : nullptr;
    if (old != container_) unfreezeQuietly(old);
    return false;
}

// The placement follows the badge's new neighbours, and both bars show the cache again.
bool LayoutBarPaddingView::dropNewItemsBadge(LayoutBarArrangedWidget& source) {
    const std::shared_ptr<LayoutEditorMoveHost> host = source_.moveHost().lock();
    if (host) {
        std::vector<LayoutBarArrangedView> arranged;
        for (const LayoutBarArrangedWidget* view : container_->arrangedViews()) arranged.push_back(view->arrangedView());
        host->layoutEditorItemManager().updateNewItemsPlacement(section_, arranged);
    }
    // The old bar is read before the reset, which would otherwise lose the only way to it.
    LayoutBarContainer* old = source.oldContainerInfo ? source.oldContainerInfo->container.data() : nullptr;
    source.oldContainerInfo.reset();
    unfreezeQuietly(container_);
    if (old) unfreezeQuietly(old);
    if (!host) return true;
    // A badge dragged within one bar has old equal to container_, so the bar is rebuilt once, not
    // twice. A badge without an old bar rebuilds only this one.
    if (old) old->rebuildFromItemCache();
    if (old != container_) container_->rebuildFromItemCache();
    return true;
}

// The items the group is chosen from: this bar's, or the bar's the drag began in (with the dragged view back at
// its place there) followed by this bar's others.
std::vector<MenuBarItem> LayoutBarPaddingView::itemsAround(const LayoutBarArrangedWidget& source,
                                                           LayoutBarContainer* oldContainer) const {
    if (!oldContainer || oldContainer == container_) return menuBarItems(container_->arrangedViews());
    std::vector<LayoutBarArrangedWidget*> oldViews = oldContainer->arrangedViews();
    if (std::ranges::find(oldViews, &source) == oldViews.end()) {
        // The index dates from before the drag, and the old bar may have fewer views now. An index
        // of 5 with three views left becomes 3, which inserts at the end.
        const auto index = std::min<std::ptrdiff_t>(source.oldContainerInfo->index,
                                                    static_cast<std::ptrdiff_t>(oldViews.size()));
        oldViews.insert(oldViews.begin() + index, const_cast<LayoutBarArrangedWidget*>(&source));
    }
    return mergedItems(menuBarItems(oldViews), menuBarItems(container_->arrangedViews()));
}

// Settles which items move and where to. The members come from the item's group, or are the item
// alone without a host. True means the drop was taken, not that the item has moved: the move runs
// later in a task.
bool LayoutBarPaddingView::dropItem(LayoutBarArrangedWidget& source, const MenuBarItem& item) {
    LayoutBarContainer* old = source.oldContainerInfo ? source.oldContainerInfo->container.data() : nullptr;
    const std::shared_ptr<LayoutEditorMoveHost> host = source_.moveHost().lock();
    std::vector<MenuBarItem> members = {item};
    if (host) members = host->layoutEditorItemGroups().itemsToMove(item, itemsAround(source, old));
    const std::optional<std::ptrdiff_t> dropIndex = container_->indexOf(source);
    // The view is no longer in this bar, so there is no position to derive a destination from; the
    // drag just ends and both bars are released.
    if (!dropIndex) {
        unfreezeBothQuietly(old);
        source.oldContainerInfo.reset();
        return true;
    }
    // The only view is the dropped one, so there is no neighbour to anchor on and the section's
    // divider has to serve.
    if (container_->arrangedViews().size() == 1) {
        pendingDrops_.add(startTask(RunLoop::main(), moveIntoEmptyBar(&source, old, std::move(members))));
        return true;
    }
    const std::vector<std::optional<MenuBarItem>> slots = arrangedItemSlots();
    std::optional<MoveDestination> destination;
    // The right neighbour is preferred. In [A, dropped, B] the item goes left of B; in [A, B,
    // dropped] nothing is on the right, so it goes right of B.
    if (std::optional<MenuBarItem> right = nearestAnchorItem(slots, *dropIndex, true)) {
        destination = MoveDestination::leftOfItem(std::move(*right));
    } else if (std::optional<MenuBarItem> left = nearestAnchorItem(slots, *dropIndex, false)) {
        destination = MoveDestination::rightOfItem(std::move(*left));
    }
    // Reached when the other views give no anchor, for instance when the badge is the only one
    // beside the dropped item.
    if (!destination) {
        pendingDrops_.add(startTask(RunLoop::main(), moveToSectionEdge(item, std::move(members), old)));
        return true;
    }
    startMove(std::move(members), item, std::move(*destination), old);
    return true;
}

void LayoutBarPaddingView::startMove(std::vector<MenuBarItem> members, MenuBarItem item, MoveDestination destination,
                                     LayoutBarContainer* oldContainer) {
    // A list of one takes the single-item path with the dropped item itself; a group moves as a
    // whole, its order given by members.
    if (members.size() < 2) {
        beginStabilizedMove(std::move(item), std::move(destination), oldContainer);
    } else {
        beginGroupMove(std::move(members), std::move(destination), oldContainer);
    }
}

// The destination is left of the section's own divider, found in a new reading of the window list
// and not in the cache. The visible section has no such divider here, so it gives none, as does a
// divider that is not found. The shared host is held across the wait.
Task<std::optional<MoveDestination>> LayoutBarPaddingView::emptyBarDestination() {
    if (section_ == MenuBarSectionName::visible) co_return std::nullopt;
    const std::shared_ptr<LayoutEditorMoveHost> host = source_.moveHost().lock();
    if (!host) co_return std::nullopt;
    const MenuBarItemTag& divider = section_ == MenuBarSectionName::hidden ? MenuBarItemTag::hiddenControlItem()
                                                                            : MenuBarItemTag::alwaysHiddenControlItem();
    const MenuBarItem::EnumerationSnapshot reading = co_await host->layoutEditorItemManager().reader().getMenuBarItems(
        std::nullopt, MenuBarWindowListOption::activeSpace, false);
    const MenuBarItem* found = MenuBarItem::first(divider, reading.items);
    if (!found) co_return std::nullopt;
    co_return MoveDestination::leftOfItem(*found);
}

Task<void> LayoutBarPaddingView::moveIntoEmptyBar(QPointer<LayoutBarArrangedWidget> source,
                                                  QPointer<LayoutBarContainer> oldContainer,
                                                  std::vector<MenuBarItem> members) {
    // The task runs later than the drop, so the source is watched by a QPointer and its item asked
    // again here. If the widget has gone, both bars are unfrozen and nothing moves.
    const std::optional<MenuBarItem> item = source ? source->kind().item : std::nullopt;
    if (!item) {
        unfreezeBothQuietly(oldContainer.data());
        co_return;
    }
    co_await moveToSectionEdge(*item, std::move(members), std::move(oldContainer));
}

// Cancelled with the view, so nothing of it is touched once it is gone.
Task<void> LayoutBarPaddingView::moveToSectionEdge(MenuBarItem item, std::vector<MenuBarItem> members,
                                                   QPointer<LayoutBarContainer> oldContainer) {
    std::optional<MoveDestination> destination = co_await emptyBarDestination();
    if (isTaskCancelled()) co_return;
    if (!destination) {
        log_.error("No target item for layout bar drag");
        unfreezeBothQuietly(oldContainer.data());
        co_return;
    }
    startMove(std::move(members), std::move(item), std::move(*destination), oldContainer.data());
}

}  // namespace vell
