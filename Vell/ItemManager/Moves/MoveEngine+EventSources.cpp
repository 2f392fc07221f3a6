#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Events/EventSource.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Vell/ItemManager/Common/EventError.h"

#include <map>
#include <mutex>

namespace vell {

namespace {

// The event sources of the process by state, made on first use and kept for its life.
struct EventSourceTable {
    std::mutex mutex;
    std::map<EventSourceStateID, EventSource> sources;
};

EventSourceTable& eventSourceTable() {
    static auto* const table = new EventSourceTable;
    return *table;
}

}  // namespace

ProcessID MoveEngine::eventTargetPID(const MenuBarItem& item, const UserDefaults& defaults) {
    const auto stored = defaults.value("postMoveEventsToWindowOwner");
    const bool* toWindowOwner = stored ? stored->getIf<bool>() : nullptr;
    if (toWindowOwner && !*toWindowOwner && item.sourcePID) return *item.sourcePID;
    return item.ownerPID;
}

EventSource MoveEngine::makeEventSource(EventSystem& events, EventSourceStateID stateID) {
    EventSourceTable& table = eventSourceTable();
    {
        std::lock_guard lock(table.mutex);
        if (const auto found = table.sources.find(stateID); found != table.sources.end()) return found->second;
    }
    // Made outside the lock: making a source asks the system.
    const auto made = events.createEventSource(stateID);
    if (!made) throw EventError(EventError::Kind::invalidEventSource);
    std::lock_guard lock(table.mutex);
    table.sources.insert_or_assign(stateID, *made);
    return *made;
}

}  // namespace vell
