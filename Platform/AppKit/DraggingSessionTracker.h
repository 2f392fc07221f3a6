#pragma once

#include "Platform/AppKit/DraggingSession.h"

#include <QPointer>

namespace vell {

// One drag in progress, as the pointer moves it: it tells the destination under the pointer that the drag
// entered, moved over it and left it, and at the end has the drop performed (or not) and tells the destination
// and the source how it ended. Both presenters drive it. Main thread only.
class DraggingSessionTracker {
public:
    // Tells the source that the drag begins.
    DraggingSessionTracker(DraggingItem item, QWidget& sourceView, DraggingSource& source, QPoint screenLocation);
    DraggingSessionTracker(const DraggingSessionTracker&) = delete;
    DraggingSessionTracker& operator=(const DraggingSessionTracker&) = delete;

    const DraggingItem& item() const { return item_; }
    QWidget* sourceView() const { return sourceView_; }
    // Whether the source is still there to be told the end.
    bool hasSource() const { return !sourceView_.isNull(); }

    // The pointer is at `screenLocation`, over `under` (none: outside the application's windows).
    void moved(QWidget* under, QPoint screenLocation);
    // The person let go: the destination under the pointer takes the drop when it offered an operation; the
    // operation performed.
    Qt::DropAction drop();
    // Escape, or the drag was taken away.
    void cancel();

private:
    DraggingInfo infoFor(QWidget& view, QPoint screenLocation) const;
    void leaveCurrent(QPoint screenLocation);
    void end(Qt::DropAction operation);

    const DraggingItem item_;
    QPointer<QWidget> sourceView_;
    DraggingSource& source_;
    QPointer<QWidget> currentView_;
    DraggingDestination* currentDestination_ = nullptr;
    Qt::DropAction offered_ = Qt::IgnoreAction;
    QPoint lastLocation_;
    bool ended_ = false;
};

}  // namespace vell
