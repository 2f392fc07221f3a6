#pragma once

#include "Platform/Events/Event.h"

#include <functional>
#include <optional>

namespace vell {

// Called on the main run loop with each event handed to this process: answers the event to deliver (as it came
// or changed) or nothing to swallow it before the process handles it.
using LocalEventMonitorHandler = std::function<std::optional<Event>(const Event&)>;
// Called on the main run loop with a copy of each event handed to another process.
using GlobalEventMonitorHandler = std::function<void(const Event&)>;

// An event monitor the system installed; destroying it removes it.
class EventMonitorPort {
public:
    virtual ~EventMonitorPort() = default;
};

}  // namespace vell
