#pragma once

#include "Platform/Events/Event.h"
#include "Simulator/Protocol/TapRequest.h"

#include <functional>
#include <optional>

namespace vell::sim {

// How an active filter answers: the event to pass on (as it came or changed), or nothing to drop it.
using TapVerdict = std::function<void(std::optional<Event>)>;
// Called with each tapped event. A listen-only tap's verdict is ignored; an active filter holds the event
// until it answers (or until the window server gives up on it and switches the tap off).
using TapHandler = std::function<void(const Event&, TapVerdict)>;

}  // namespace vell::sim
