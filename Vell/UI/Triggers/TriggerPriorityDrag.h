#pragma once

#include "Platform/AppKit/DraggingSession.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Triggers/TriggerDropIndicator.h"

#include <memory>
#include <optional>

namespace vell {

class EventSystem;
class Executor;

// The Triggers pane's drag of a row onto another, which changes the triggers' priorities: which trigger is being
// dragged, where it would land, and the task that ends a drag no row took. That task starts with each drag, looks
// at the mouse buttons of the combined session at once and then every 0.1 s while any is down or the drag session
// still runs, and then ends the drag unless a drop or another drag has ended it already. It runs on when the pane goes and then ends
// with no effect. Main thread only.
class TriggerPriorityDrag {
public:
    TriggerPriorityDrag(EventSystem& events, Executor& mainLoop);
    TriggerPriorityDrag(const TriggerPriorityDrag&) = delete;
    TriggerPriorityDrag& operator=(const TriggerPriorityDrag&) = delete;
    ~TriggerPriorityDrag();

    const Observable<std::optional<UUID>>& draggedTriggerID() const { return draggedTriggerID_; }
    const Observable<std::optional<TriggerDropIndicator>>& dropIndicator() const { return dropIndicator_; }
    ViewBinding<std::optional<UUID>> draggedTriggerIDBinding();
    ViewBinding<std::optional<TriggerDropIndicator>> dropIndicatorBinding();

    // The row of trigger `id` begins a drag: it is the dragged one, no line shows, the previous drag's clean-up
    // task is cancelled and a new one started. Answers what the drag carries: the trigger-priority type and the
    // id's text, without a frame or a picture (the row gives those).
    DraggingItem makeDragProvider(const UUID& id);

private:
    static Task<void> awaitDragEnd(std::weak_ptr<TriggerPriorityDrag*> drag, EventSystem& events, UUID id);

    EventSystem& events_;
    Executor& mainLoop_;
    Observable<std::optional<UUID>> draggedTriggerID_{std::nullopt};
    Observable<std::optional<TriggerDropIndicator>> dropIndicator_{std::nullopt};
    TaskHandle<void> dragCleanupTask_;
    const std::shared_ptr<TriggerPriorityDrag*> self_ = std::make_shared<TriggerPriorityDrag*>(this);
};

}  // namespace vell
