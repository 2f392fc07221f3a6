#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Vell/ItemManager/Common/TriggerMoveResult.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vell {

// What the triggers manager asks of the running application: the items present and what changes them, the
// sections they stand in, the items triggers control, the moves it makes for a trigger and the notifications it
// posts, and the image cache's captures and watch for attention. Handed to the manager weakly; while it is gone no target resolves and
// nothing is moved or posted. Main thread only.
class TriggerMoveHost {
public:
    using TriggerMoveResult = vell::TriggerMoveResult;

    struct PresentItem {
        std::string identifier;
        std::string baseIdentifier;
    };

    virtual ~TriggerMoveHost() = default;

    // The managed items: visible, then hidden, then always-hidden.
    virtual std::vector<PresentItem> presentItems() const = 0;
    // The identifiers of the cached items of one section.
    virtual std::vector<std::string> sectionItemIdentifiers(MenuBarSectionName section) const = 0;
    // Calls `observer` after each change of the item cache's items or display.
    virtual Subscription observeItemCache(std::function<void()> observer) const = 0;
    // The always-hidden section setting, and a call with each value assigned after this one.
    virtual bool isAlwaysHiddenSectionEnabled() const = 0;
    virtual Subscription observeAlwaysHiddenSectionSetting(std::function<void(bool)> observer) const = 0;
    // Whether the always-hidden section's control item has a window now.
    virtual bool alwaysHiddenControlItemHasWindow() const = 0;
    // The identifiers triggers control now; the item manager lets the others return to their places.
    virtual void updateTriggerControlledItems(const std::set<std::string>& identifiers) = 0;
    // Pictures taken now of the items with these identifiers; an item absent or not captured has none.
    virtual Task<std::unordered_map<std::string, ImageRef>> captureImagesByIdentifier(
        std::unordered_set<std::string> identifiers) = 0;
    // The items the image cache watches for attention; writing another set starts or stops its live refresh.
    virtual std::unordered_set<std::string> attentionDetectionItemIdentifiers() const = 0;
    virtual void setAttentionDetectionItemIdentifiers(std::unordered_set<std::string> identifiers) = 0;
    // The identifiers of the items the image cache judges to be seeking attention now.
    virtual std::set<std::string> identifiersSeekingAttention() const = 0;
    virtual Task<TriggerMoveResult> moveItemForTrigger(std::string identifier, MenuBarSectionName section,
                                                       MoveOptions options) = 0;
    virtual Task<void> requestNotificationAuthorization() = 0;
    virtual void addNotification(const UserNotificationRequest& request) = 0;
};

}  // namespace vell
