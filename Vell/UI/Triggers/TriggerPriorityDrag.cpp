/*
 * Keeps the state of a row drag, the dragged trigger's id and the drop line, and clears it when
 * the drag ends without a drop. makeDragProvider sets both and starts a polling task; the bindings
 * let other code read and write the same two values. The task reaches this object through a weak
 * pointer, so it may outlive it.
 */
#include "Vell/UI/Triggers/TriggerPriorityDrag.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/Input/HeldMouseButtons.h"
#include "Vell/UI/Triggers/TriggerPriorityDragType.h"

#include <chrono>

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr Duration kDragEndPollInterval = 100ms;

}  // namespace

TriggerPriorityDrag::TriggerPriorityDrag(EventSystem& events, Executor& mainLoop) : events_(events), mainLoop_(mainLoop) {
    requireMainActor();
}

// The task is not the pane's to end: it finishes by itself once the buttons are up, finding the pane gone.
TriggerPriorityDrag::~TriggerPriorityDrag() { dragCleanupTask_.detach(); }

// The closures hold a plain this, so the binding must not be used once this object is gone.
ViewBinding<std::optional<UUID>> TriggerPriorityDrag::draggedTriggerIDBinding() {
    requireMainActor();
    return {[this] { return draggedTriggerID_.get(); }, [this](std::optional<UUID> id) { draggedTriggerID_.set(id); }};
}

ViewBinding<std::optional<TriggerDropIndicator>> TriggerPriorityDrag::dropIndicatorBinding() {
    requireMainActor();
    return {[this] { return dropIndicator_.get(); },
            [this](std::optional<TriggerDropIndicator> indicator) { dropIndicator_.set(indicator); }};
}

DraggingItem TriggerPriorityDrag::makeDragProvider(const UUID& id) {
    requireMainActor();
    draggedTriggerID_.set(id);
    dropIndicator_.set(std::nullopt);
    // The id check in awaitDragEnd cannot tell two drags of the same row apart, so the earlier
    // task is cancelled before a new one starts.
    dragCleanupTask_.cancel();
    dragCleanupTask_ = startTask(mainLoop_, awaitDragEnd(self_, events_, id));
    return {.type = triggerPriorityDragType(), .data = triggerPriorityDragData(id), .frame = {}, .image = {}};
}

Task<void> TriggerPriorityDrag::awaitDragEnd(std::weak_ptr<TriggerPriorityDrag*> drag, EventSystem& events, UUID id) {
    // A running session's drop may still wait behind the release that let the buttons go.
    while (!isTaskCancelled() &&
           (isAnyMouseButtonDown(events, EventSourceStateID::combinedSession) || isDraggingSessionRunning())) {
        co_await sleepUnlessCancelled(kDragEndPollInterval);
    }
    if (isTaskCancelled()) co_return;
    const auto pane = drag.lock();
    // A drop has emptied the id by now, or another drag has replaced it; only a drag still marked
    // with this id is ended here.
    if (!pane || (**pane).draggedTriggerID_.get() != id) co_return;
    (**pane).draggedTriggerID_.set(std::nullopt);
    (**pane).dropIndicator_.set(std::nullopt);
}

}  // namespace vell
