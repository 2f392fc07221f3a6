/*
 * Carries one drag from its start to a single end. The constructor tells the source, moved() finds
 * the destination and keeps its latest answer in offered_, and drop() or cancel() closes the drag
 * through end(). After that ended_ turns further calls into no-ops.
 */
#include "Platform/AppKit/DraggingSessionTracker.h"

#include <utility>

namespace vell {

DraggingSessionTracker::DraggingSessionTracker(DraggingItem item, QWidget& sourceView, DraggingSource& source,
                                               QPoint screenLocation)
    : item_(std::move(item)), sourceView_(&sourceView), source_(source), lastLocation_(screenLocation) {
    source_.draggingSessionWillBegin(screenLocation);
}

// The source view's pointer stands guard for source_: once the view is gone, the info carries no
// source and allows no operations, and source_ is not touched.
DraggingInfo DraggingSessionTracker::infoFor(QWidget& view, QPoint screenLocation) const {
    // Every destination is a view of the application's own.
    return {.sourceView = sourceView_,
            .source = sourceView_ ? &source_ : nullptr,
            .type = item_.type,
            .location = view.mapFromGlobal(screenLocation),
            .sourceOperations = sourceView_ ? source_.draggingSourceOperations(false) : Qt::DropActions()};
}

void DraggingSessionTracker::leaveCurrent(QPoint screenLocation) {
    // A destination whose view has been destroyed is not called; it is only forgotten.
    if (currentView_ && currentDestination_) currentDestination_->draggingExited(infoFor(*currentView_, screenLocation));
    currentView_ = nullptr;
    currentDestination_ = nullptr;
    offered_ = Qt::IgnoreAction;
}

void DraggingSessionTracker::moved(QWidget* under, QPoint screenLocation) {
    if (ended_) return;
    lastLocation_ = screenLocation;
    const DraggingDestinationView target = draggingDestinationAt(under, item_.type);
    // The second test covers a pointer over no destination before and now: both views are null and
    // so equal, yet there is nobody to update.
    if (target.view != currentView_ || !currentView_) {
        leaveCurrent(screenLocation);
        if (!target.view) return;
        currentView_ = target.view;
        currentDestination_ = target.destination;
        offered_ = currentDestination_->draggingEntered(infoFor(*target.view, screenLocation));
        return;
    }
    offered_ = currentDestination_->draggingUpdated(infoFor(*currentView_, screenLocation));
}

Qt::DropAction DraggingSessionTracker::drop() {
    if (ended_) return Qt::IgnoreAction;
    Qt::DropAction performed = Qt::IgnoreAction;
    if (currentView_ && currentDestination_) {
        const DraggingInfo info = infoFor(*currentView_, lastLocation_);
        if (offered_ != Qt::IgnoreAction) {
            // The operation reported is the last one offered: after an offer of copy, a drop that
            // is taken gives copy and one that is not gives none. With no offer the destination
            // hears an exit instead of a drop.
            if (currentDestination_->performDragOperation(info)) performed = offered_;
        } else {
            currentDestination_->draggingExited(info);
        }
        // Asked again: the drop may have taken the view out of its window.
        if (currentView_) currentDestination_->draggingEnded(infoFor(*currentView_, lastLocation_));
    }
    end(performed);
    return performed;
}

void DraggingSessionTracker::cancel() {
    if (ended_) return;
    if (currentView_ && currentDestination_) {
        const DraggingInfo info = infoFor(*currentView_, lastLocation_);
        currentDestination_->draggingExited(info);
        currentDestination_->draggingEnded(info);
    }
    end(Qt::IgnoreAction);
}

void DraggingSessionTracker::end(Qt::DropAction operation) {
    // Set before the source hears of the end, so a call back into the tracker from its handler
    // does nothing.
    ended_ = true;
    currentView_ = nullptr;
    currentDestination_ = nullptr;
    if (sourceView_) source_.draggingSessionEnded(lastLocation_, operation);
}

}  // namespace vell
