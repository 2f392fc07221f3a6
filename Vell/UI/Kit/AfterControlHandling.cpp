/*
 * Postpones work to a later turn of the main loop and drops it if its object has gone by then.
 */
#include "Vell/UI/Kit/AfterControlHandling.h"

#include "Platform/Concurrency/MainActor.h"

#include <QPointer>

namespace vell {

void afterControlHandling(QObject& context, std::function<void()> change) {
    requireMainActor();
    mainExecutor().post([context = QPointer<QObject>(&context), change = std::move(change)] {
        if (context) change();
    });
}

ViewUpdateAfterHandling::ViewUpdateAfterHandling(QObject& view, std::function<void()> update)
    : view_(view), state_(std::make_shared<State>(State{std::move(update)})) {}

void ViewUpdateAfterHandling::request() {
    if (state_->isRequested) return;
    state_->isRequested = true;
    // The weak pointer lets the posted call notice that the requester has gone; the locked one
    // keeps the state alive while the update runs.
    afterControlHandling(view_, [state = std::weak_ptr<State>(state_)] {
        const auto alive = state.lock();
        if (!alive) return;
        // Cleared before the update runs, so a request made during it posts another turn instead
        // of being swallowed.
        alive->isRequested = false;
        alive->update();
    });
}

}  // namespace vell
