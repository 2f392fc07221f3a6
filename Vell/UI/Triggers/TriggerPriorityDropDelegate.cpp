/*
 * Handles a drag that passes over or is dropped on one trigger row. Entering works out the line's
 * place from the current trigger list, leaving clears the line only if it is this row's, and a
 * drop asks the manager for the move and then clears the shared drag state. Which trigger is
 * dragged comes from the bound id, so a drag that has none moves nothing.
 */
#include "Vell/UI/Triggers/TriggerPriorityDropDelegate.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/UI/Triggers/TriggerPriorityDragType.h"

#include <algorithm>
#include <utility>

namespace vell {

namespace {

bool carriesTriggerPriority(const DraggingInfo& info) { return info.type == triggerPriorityDragType(); }

// Empty when the trigger is not in the list, as after its removal during the drag.
std::optional<std::size_t> triggerPosition(const std::vector<MenuBarItemTrigger>& triggers, const UUID& id) {
    const auto found = std::ranges::find(triggers, id, &MenuBarItemTrigger::id);
    if (found == triggers.end()) return std::nullopt;
    return static_cast<std::size_t>(found - triggers.begin());
}

}  // namespace

TriggerPriorityDropDelegate::TriggerPriorityDropDelegate(UUID targetID, MenuBarItemTriggersManager& manager,
                                                         ViewBinding<std::optional<UUID>> draggedTriggerID,
                                                         ViewBinding<std::optional<TriggerDropIndicator>> dropIndicator)
    : targetID_(targetID),
      manager_(&manager),
      draggedTriggerID_(std::move(draggedTriggerID)),
      dropIndicator_(std::move(dropIndicator)) {
    requireMainActor();
}

void TriggerPriorityDropDelegate::dropEntered(const DraggingInfo& info) {
    requireMainActor();
    if (!carriesTriggerPriority(info)) return;
    const std::optional<UUID> dragged = draggedTriggerID_.get();
    // Over its own row the line stays wherever it was.
    if (!dragged || *dragged == targetID_) return;
    updateIndicator(*dragged);
}

void TriggerPriorityDropDelegate::updateIndicator(const UUID& draggedID) {
    const std::vector<MenuBarItemTrigger> triggers = manager_->triggers().get();
    const std::optional<std::size_t> from = triggerPosition(triggers, draggedID);
    const std::optional<std::size_t> to = triggerPosition(triggers, targetID_);
    if (!from || !to || *from == *to) {
        dropIndicator_.set(std::nullopt);
        return;
    }
    // The line lies on the side where the drop will land: dragging position 0 onto 2 shows it
    // below the target, 2 onto 0 above.
    dropIndicator_.set(TriggerDropIndicator{
        targetID_, *from < *to ? TriggerDropIndicatorPlacement::below : TriggerDropIndicatorPlacement::above});
}

Qt::DropAction TriggerPriorityDropDelegate::dropUpdated(const DraggingInfo& info) const {
    return carriesTriggerPriority(info) ? Qt::MoveAction : Qt::IgnoreAction;
}

void TriggerPriorityDropDelegate::dropExited(const DraggingInfo&) {
    requireMainActor();
    const std::optional<TriggerDropIndicator> indicator = dropIndicator_.get();
    // The next row may be entered before this one is left, so a line that names another target is
    // kept.
    if (indicator && indicator->targetID == targetID_) dropIndicator_.set(std::nullopt);
}

bool TriggerPriorityDropDelegate::performDrop(const DraggingInfo& info) {
    requireMainActor();
    if (!carriesTriggerPriority(info)) return false;
    const std::optional<UUID> dragged = draggedTriggerID_.get();
    const bool moves = dragged && *dragged != targetID_;
    // Lands right after the target when dragged downwards, right before it when dragged upwards.
    if (moves) manager_->moveTrigger(*dragged, targetID_);
    // Cleared even when nothing moved; the drag's clean-up task then finds another id than its own
    // and does nothing.
    draggedTriggerID_.set(std::nullopt);
    dropIndicator_.set(std::nullopt);
    return moves;
}

}  // namespace vell
