#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace vell {

// What one drag carries: one item of a type with its data, the frame it is drawn in (in the source view's
// coordinates) and the picture that follows the pointer.
struct DraggingItem {
    QString type;
    QByteArray data;
    QRect frame;
    QPixmap image;
};

// The view a drag starts from, told of its start and its end.
class DraggingSource {
public:
    virtual ~DraggingSource() = default;
    // What the source allows a destination to do with the item, inside the application or outside it.
    virtual Qt::DropActions draggingSourceOperations(bool outsideApplication) const = 0;
    virtual void draggingSessionWillBegin(QPoint screenLocation) = 0;
    // `operation` is the one the destination performed: none for a refused or cancelled drag.
    virtual void draggingSessionEnded(QPoint screenLocation, Qt::DropAction operation) = 0;
};

// What a destination is told of the drag over it.
struct DraggingInfo {
    // The view the drag started from.
    QPointer<QWidget> sourceView;
    DraggingSource* source = nullptr;
    QString type;
    // In the destination view's coordinates.
    QPoint location;
    Qt::DropActions sourceOperations;
};

// A view that takes drags of the types it registered for. The operation it answers is what it would do with a
// drop there; none refuses.
class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    virtual Qt::DropAction draggingEntered(const DraggingInfo& info) = 0;
    virtual Qt::DropAction draggingUpdated(const DraggingInfo& info) = 0;
    virtual void draggingExited(const DraggingInfo& info) = 0;
    // Answers whether the drop was taken.
    virtual bool performDragOperation(const DraggingInfo& info) = 0;
    // After the drop or the cancel, whether or not it was taken.
    virtual void draggingEnded(const DraggingInfo& info) = 0;
};

// Makes `view` a destination for drags of `types`; `destination` must live as long as the view, which is
// forgotten when it goes. A view registered again replaces its registration.
void registerDraggingDestination(QWidget& view, QStringList types, DraggingDestination& destination);
void unregisterDraggingDestination(QWidget& view);
// The registered view under which `view` lies (itself included) taking drags of `type`, with its destination.
struct DraggingDestinationView {
    QWidget* view = nullptr;
    DraggingDestination* destination = nullptr;
};
DraggingDestinationView draggingDestinationAt(QWidget* view, const QString& type);

// Starts drag sessions: the application installs the one that follows the person's pointer
// (PointerDragPresenter), tests a driver that moves and drops as the person would. One is installed per process,
// on the main thread; without one a drag ends at once with nothing done.
class DragPresenter {
public:
    virtual ~DragPresenter() = default;
    // Tells the source that the drag begins, then returns; the drag goes on until the presenter ends it.
    virtual void beginDraggingSession(DraggingItem item, QWidget& sourceView, DraggingSource& source,
                                      QPoint screenLocation) = 0;
    // A session began and its drop or cancel has not been handled yet.
    virtual bool isDragging() const = 0;

    // Not owned. Null uninstalls.
    static void install(DragPresenter* presenter);
    static DragPresenter* installed();
};

// Through the installed presenter.
void beginDraggingSession(DraggingItem item, QWidget& sourceView, DraggingSource& source, QPoint screenLocation);
// Whether the installed presenter's session is still running: the buttons may be up already while the release that
// drops waits in the application's queue.
bool isDraggingSessionRunning();

}  // namespace vell
