#pragma once

#include "Platform/AppKit/DraggingSession.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Triggers/TriggerDropIndicator.h"

#include <optional>

namespace vell {

class MenuBarItemTriggersManager;

// What one trigger row does with a drag over it, made anew with each rendering of the pane. Only a drag of the
// trigger-priority type that began in the pane counts: entering the row shows where the dragged trigger would
// land, leaving it takes that line away unless another row has shown its own meanwhile, and a drop moves the
// dragged trigger to this row's position and ends the drag. The dragged data is never read. Main thread only.
class TriggerPriorityDropDelegate {
public:
    TriggerPriorityDropDelegate(UUID targetID, MenuBarItemTriggersManager& manager,
                                ViewBinding<std::optional<UUID>> draggedTriggerID,
                                ViewBinding<std::optional<TriggerDropIndicator>> dropIndicator);

    void dropEntered(const DraggingInfo& info);
    // A move for the trigger-priority type, none (cancel) for any other; the line stays as it is.
    Qt::DropAction dropUpdated(const DraggingInfo& info) const;
    void dropExited(const DraggingInfo& info);
    // Whether the dragged trigger moved. Any drag of the pane's own ends here, moved or not; a drag of another
    // type is refused and left to end when the mouse buttons are up.
    bool performDrop(const DraggingInfo& info);

private:
    void updateIndicator(const UUID& draggedID);

    UUID targetID_;
    // Never null: a pointer, so that each rendering's delegate replaces the last.
    MenuBarItemTriggersManager* manager_;
    ViewBinding<std::optional<UUID>> draggedTriggerID_;
    ViewBinding<std::optional<TriggerDropIndicator>> dropIndicator_;
};

}  // namespace vell
