/*
 * Keeps two pieces of process-wide state for dragging: the map from views to the destinations
 * registered for them, and the installed presenter. A drag starts through beginDraggingSession,
 * which hands it to the presenter, and draggingDestinationAt looks up who takes it at a given
 * view.
 */
#include "Platform/AppKit/DraggingSession.h"

#include <QObject>

#include <map>
#include <utility>

namespace vell {

namespace {

struct DraggingRegistration {
    QStringList types;
    DraggingDestination* destination;
};

std::map<const QWidget*, DraggingRegistration>& draggingRegistrations() {
    static std::map<const QWidget*, DraggingRegistration> registrations;
    return registrations;
}

DragPresenter*& installedDragPresenter() {
    static DragPresenter* presenter = nullptr;
    return presenter;
}

}  // namespace

void registerDraggingDestination(QWidget& view, QStringList types, DraggingDestination& destination) {
    auto [entry, added] = draggingRegistrations().insert_or_assign(&view, DraggingRegistration{std::move(types), &destination});
    // Connected only for a new entry, so replacing a registration adds no second handler. After an
    // unregistration the handler stays and finds nothing to erase.
    if (added) QObject::connect(&view, &QObject::destroyed, [&view] { draggingRegistrations().erase(&view); });
}

void unregisterDraggingDestination(QWidget& view) { draggingRegistrations().erase(&view); }

DraggingDestinationView draggingDestinationAt(QWidget* view, const QString& type) {
    for (; view; view = view->parentWidget()) {
        const auto found = draggingRegistrations().find(view);
        // A registered view that does not take this type does not stop the search: its parents are
        // still asked, and the nearest one that takes it wins.
        if (found != draggingRegistrations().end() && found->second.types.contains(type)) {
            return {view, found->second.destination};
        }
    }
    return {};
}

void DragPresenter::install(DragPresenter* presenter) { installedDragPresenter() = presenter; }

DragPresenter* DragPresenter::installed() { return installedDragPresenter(); }

void beginDraggingSession(DraggingItem item, QWidget& sourceView, DraggingSource& source, QPoint screenLocation) {
    if (DragPresenter* presenter = DragPresenter::installed()) {
        presenter->beginDraggingSession(std::move(item), sourceView, source, screenLocation);
        return;
    }
    // The source still gets its begin and end as a pair, both before this call returns.
    source.draggingSessionWillBegin(screenLocation);
    source.draggingSessionEnded(screenLocation, Qt::IgnoreAction);
}

bool isDraggingSessionRunning() {
    const DragPresenter* presenter = DragPresenter::installed();
    return presenter && presenter->isDragging();
}

}  // namespace vell
