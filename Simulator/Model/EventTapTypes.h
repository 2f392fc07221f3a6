#pragma once

#include "Platform/Events/Event.h"
#include "Simulator/Model/Identifiers.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vell::sim {

// Where an event is posted or tapped: the session (before the window server routes the event), or one
// process (as the event reaches that process).
struct TapLocation {
    enum class Kind { session, process };
    Kind kind = Kind::session;
    Pid pid = 0;

    static TapLocation session() { return {}; }
    static TapLocation process(Pid pid) { return {Kind::process, pid}; }
    bool operator==(const TapLocation&) const = default;
    auto operator<=>(const TapLocation&) const = default;
};

enum class TapPlacement { headInsert, tailAppend };
enum class TapOptions { defaultFilter, listenOnly };

struct TapRequest {
    TapLocation location;
    TapPlacement placement = TapPlacement::headInsert;
    TapOptions options = TapOptions::defaultFilter;
    EventMask mask = 0;
};

using TapID = std::uint64_t;

// How an active filter answers: the event to pass on (as it came or changed), or nothing to drop it.
using TapVerdict = std::function<void(std::optional<Event>)>;
// Called with each tapped event. A listen-only tap's verdict is ignored; an active filter holds the event
// until it answers (or until the window server gives up on it and switches the tap off).
using TapHandler = std::function<void(const Event&, TapVerdict)>;

}  // namespace vell::sim
