#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

namespace vell {

// Where events are posted and tapped: the session (before the window server routes an event), or one process
// (as an event reaches it).
struct EventTapLocation {
    enum class Kind { session, process };
    Kind kind = Kind::session;
    ProcessID pid = 0;

    static EventTapLocation sessionEventTap() { return {}; }
    static EventTapLocation process(ProcessID pid) { return {Kind::process, pid}; }
    bool operator==(const EventTapLocation&) const = default;
};

enum class EventTapPlacement { headInsert, tailAppend };
enum class EventTapOptions { defaultTap, listenOnly };

}  // namespace vell
