#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

#include <string>

namespace vell {

// Where events are posted and tapped. The three tap locations are the stages an event passes, in this order,
// before the window server hands it to a process: the HID system, the login session, and the session once the
// window server has annotated the event with its target. The kinds of those three carry the window server's
// numbers for them. A process location is one process, as an event reaches it.
struct EventTapLocation {
    enum class Kind { hid = 0, session = 1, annotatedSession = 2, process };
    Kind kind = Kind::session;
    ProcessID pid = 0;

    static EventTapLocation hidEventTap() { return {Kind::hid}; }
    static EventTapLocation sessionEventTap() { return {}; }
    static EventTapLocation annotatedSessionEventTap() { return {Kind::annotatedSession}; }
    static EventTapLocation process(ProcessID pid) { return {Kind::process, pid}; }
    bool operator==(const EventTapLocation&) const = default;

    // For log lines: "PID " and the process identifier, or the tap location's name.
    std::string description() const {
        switch (kind) {
            case Kind::hid: return "HID event tap";
            case Kind::session: return "session event tap";
            case Kind::annotatedSession: return "annotated session event tap";
            case Kind::process: return "PID " + std::to_string(pid);
        }
        return {};
    }
};

enum class EventTapPlacement { headInsert, tailAppend };
enum class EventTapOptions { defaultTap, listenOnly };

}  // namespace vell
