#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/ItemManager/MoveOptions.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

#include <string>
#include <vector>

namespace vell {

// What the triggers manager asks of the running application: the items present, the moves it makes for a
// trigger and the notifications it posts. Handed to the manager weakly; while it is gone no target resolves and
// nothing is moved or posted. Main thread only.
class TriggerMoveHost {
public:
    using TriggerMoveResult = MenuBarItemManager::TriggerMoveResult;

    struct PresentItem {
        std::string identifier;
        std::string baseIdentifier;
    };

    virtual ~TriggerMoveHost() = default;

    // The managed items: visible, then hidden, then always-hidden.
    virtual std::vector<PresentItem> presentItems() const = 0;
    virtual Task<TriggerMoveResult> moveItemForTrigger(std::string identifier, MenuBarSectionName section,
                                                       MoveOptions options) = 0;
    virtual Task<void> requestNotificationAuthorization() = 0;
    virtual void addNotification(const UserNotificationRequest& request) = 0;
};

}  // namespace vell
