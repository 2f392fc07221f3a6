#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vell {

// The items the triggers control, and those they let go that keep a restoration shield until the saved order has
// placed them again. Owned by the item manager; the pass a release schedules is cancelled when it goes. Main
// thread only.
class TriggerControlledItems {
public:
    // What the trigger-controlled items take from their owner, all of which outlive them.
    struct Dependencies {
        // The published items, whose identifiers and base forms decide which instance forms match.
        const ObservedProperty<ItemCache>& itemCache;
        // The saved order: a released item it places keeps a shield.
        const ObservedProperty<SectionOrder>& savedSectionOrder;
        DiagLog log;
        // A full cache pass, once a release has settled.
        std::function<Task<void>()> recache;
    };

    explicit TriggerControlledItems(Dependencies dependencies);
    TriggerControlledItems(const TriggerControlledItems&) = delete;
    TriggerControlledItems& operator=(const TriggerControlledItems&) = delete;

    // Takes the identifiers the triggers control now. Those they let go keep a restoration shield while the saved
    // order places them, until a trigger takes them again; any release schedules a full cache pass 6 s later,
    // replacing the one pending. An unchanged set does nothing.
    void update(const std::set<std::string>& identifiers);
    // The identifiers that match a controlled or shielded one, given the items the caller works with.
    std::set<std::string> identifiersUnderTriggerControl(const std::vector<std::string>& identifiers,
                                                         std::span<const MenuBarItem> items) const;
    // The identifiers the triggers control, and those they let go that a shield still covers.
    const std::set<std::string>& controlledIdentifiers() const;
    const std::set<std::string>& restorationShields() const;
    // Lifts the shields of `clearing`, once the saved order has placed those items.
    void clearRestorationShields(const std::set<std::string>& clearing);

private:
    // The pass after a release, once 6 s have passed undisturbed.
    Task<void> recacheAfterRelease();

    const ObservedProperty<ItemCache>& itemCache_;
    const ObservedProperty<SectionOrder>& savedSectionOrder_;
    const DiagLog log_;
    const std::function<Task<void>()> recache_;

    std::set<std::string> controlled_;
    std::set<std::string> shields_;
    // Last, so that it is cancelled before the rest goes.
    TaskHandle<void> releaseRecache_;
};

}  // namespace vell
