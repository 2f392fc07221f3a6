#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Vell/Automation/MenuBarItemTrigger.h"
#include "Vell/Automation/MenuBarItemTriggerRuntimeStatus.h"
#include "Vell/Automation/TriggerConditionKind.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Triggers/ConditionEditorSources.h"
#include "Vell/UI/Triggers/TriggerFieldFocus.h"
#include "Vell/UI/Triggers/TriggerListDisplayMode.h"
#include "Vell/UI/Triggers/TriggerOptions.h"
#include "Vell/UI/Triggers/TriggerPriorityDrag.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace vell {

class EventSystem;
class Executor;
class ItemCacheSource;
class MenuBarItemTriggersManager;

// What the triggers pane works with, all of which outlives it.
struct TriggersPaneDependencies {
    MenuBarItemTriggersManager& manager;
    // The item manager's cache, where the items a trigger may target come from.
    const ItemCacheSource& itemCache;
    // Where the pane's observers, debounce and refreshes run: the main loop.
    Executor& mainLoop;
    // Whose mouse buttons end a drag of a row that no row took.
    EventSystem& events;
    // Whose reduce-motion option the sliders follow.
    Host& host;
};

// What one row shows of its trigger, worked out for one rendering of the list.
struct TriggerRowState {
    MenuBarItemTrigger trigger;
    // The item's name and the conditions, or the conditions alone: the name field's prompt.
    std::string summary;
    // The name without blanks at either end, else the summary: what the drag card calls the trigger.
    std::string label;
    std::size_t index = 0;
    int priorityNumber = 1;
    bool canMoveUp = false;
    bool canMoveDown = false;
    MenuBarItemTriggerRuntimeStatus liveStatus;
    bool hasConflict = false;
    // Every condition's feature is on.
    bool conditionActive = true;
    bool compoundEnabled = false;
    bool invertEnabled = false;
    bool advancedEnabled = false;
    bool allowsCollapseToggle = false;
    bool isCollapsed = false;
    bool isDragging = false;
    std::optional<TriggerDropIndicatorPlacement> dropIndicatorPlacement;
};

// The triggers pane's state and decisions: the option lists it builds and keeps current while it shows, the
// rows' states, and what its buttons and the rows' controls do to the triggers manager, which stores every
// change. It stores nothing itself: the display mode, the rows opened one by one, the focus and the priority drag
// start afresh with every pane. Main thread only.
class TriggersPaneModel {
public:
    explicit TriggersPaneModel(TriggersPaneDependencies dependencies);
    TriggersPaneModel(const TriggersPaneModel&) = delete;
    TriggersPaneModel& operator=(const TriggersPaneModel&) = delete;

    MenuBarItemTriggersManager& manager() const { return dependencies_.manager; }
    Executor& mainLoop() const { return dependencies_.mainLoop; }

    // The pane came on screen: items, then applications, then Bluetooth devices are listed, and from now on the
    // item cache (debounced by 0.15 s), the applications launched and terminated, and the Bluetooth feature
    // switched on or off are followed until the pane leaves the screen.
    void appear();
    void disappear();

    // Each list is replaced only when it differs.
    const Observable<std::vector<TriggerItemOption>>& itemOptions() const { return itemOptions_; }
    const Observable<std::vector<TriggerAppOption>>& appOptions() const { return appOptions_; }
    const Observable<std::vector<TriggerBluetoothOption>>& bluetoothOptions() const { return bluetoothOptions_; }
    void refreshItemOptions();
    void refreshAppOptions();
    // Emptied at once while the Bluetooth feature is off; else listed on the worker pool and set on the main loop
    // by whichever listing ends last.
    void refreshBluetoothOptions();

    // A trigger aimed at the first item option, or at none without options, revealing into the visible section
    // and hiding into the hidden one while the battery is below 20 %, appended at the lowest priority.
    void addTrigger();
    void moveTrigger(std::size_t from, std::size_t to);
    void deleteTrigger(const UUID& id);
    // Reads the trigger with the id, or a fresh record with that id once it is gone; writes hand the whole trigger
    // to the manager, which ignores an id it no longer holds.
    ViewBinding<MenuBarItemTrigger> triggerBinding(const UUID& id) const;
    static MenuBarItemTrigger freshTrigger(const UUID& id);

    const Observable<TriggerListDisplayMode>& displayMode() const { return displayMode_; }
    // Back to expanded, every row opened one by one is forgotten.
    void setDisplayMode(TriggerListDisplayMode mode);
    void toggleCompactExpansion(const UUID& id);
    const Observable<std::set<UUID>>& expandedCompactTriggerIDs() const { return expandedCompactTriggerIDs_; }

    TriggerPriorityDrag& priorityDrag() { return priorityDrag_; }

    TriggerFieldFocus& focus() { return focus_; }
    // No field of the pane keeps the focus.
    void clearFocus();

    // The kinds a row may offer and the rows' states, in priority order.
    std::vector<TriggerConditionKind> enabledKinds() const;
    std::vector<TriggerRowState> rowStates() const;
    // What the rows' condition editors offer and work with now: the current location without waiting, and the
    // manager's capture of an item's reference image.
    ConditionEditorSources conditionEditorSources();

private:
    void followBluetoothFeature();
    static Task<void> assignBluetoothListing(std::weak_ptr<TriggersPaneModel*> model,
                                             TaskHandle<std::vector<TriggerBluetoothOption>> listing);

    TriggersPaneDependencies dependencies_;
    Observable<std::vector<TriggerItemOption>> itemOptions_{{}};
    Observable<std::vector<TriggerAppOption>> appOptions_{{}};
    Observable<std::vector<TriggerBluetoothOption>> bluetoothOptions_{{}};
    Observable<TriggerListDisplayMode> displayMode_{TriggerListDisplayMode::expanded};
    Observable<std::set<UUID>> expandedCompactTriggerIDs_{{}};
    TriggerFieldFocus focus_{std::nullopt};
    ReferenceCapturesInProgress capturesInProgress_;
    TriggerPriorityDrag priorityDrag_;
    PassthroughSubject<std::monostate> itemCacheChanges_;
    SubscriptionSet whileShown_;
    bool bluetoothFeatureOn_ = false;
    TaskSet bluetoothListings_;
    const std::shared_ptr<TriggersPaneModel*> self_ = std::make_shared<TriggersPaneModel*>(this);
};

}  // namespace vell
