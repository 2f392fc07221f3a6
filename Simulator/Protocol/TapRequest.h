#pragma once

#include "Platform/Events/Event.h"
#include "Simulator/Protocol/Identifiers.h"

#include <cstdint>

namespace vell::sim {

// Where an event is posted or tapped: one of the stages an event passes before the window server routes it
// (the HID system, the session, then the annotated session), or one process (as the event reaches that process).
// A process's event monitors watch too: its local monitors the events it is handed, after its taps, and its
// global monitors copies of the events handed to every other process. Nothing is posted to a monitor.
struct TapLocation {
    enum class Kind { hid, session, annotatedSession, process, localMonitor, globalMonitor };
    Kind kind = Kind::session;
    Pid pid = 0;

    static TapLocation hid() { return {Kind::hid}; }
    static TapLocation session() { return {}; }
    static TapLocation annotatedSession() { return {Kind::annotatedSession}; }
    static TapLocation process(Pid pid) { return {Kind::process, pid}; }
    static TapLocation localMonitor(Pid pid) { return {Kind::localMonitor, pid}; }
    static TapLocation globalMonitor(Pid pid) { return {Kind::globalMonitor, pid}; }
    bool operator==(const TapLocation&) const = default;
    auto operator<=>(const TapLocation&) const = default;
};

enum class TapPlacement { headInsert, tailAppend };
enum class TapOptions { defaultFilter, listenOnly };

struct TapRequest {
    TapLocation location;
    TapPlacement placement = TapPlacement::headInsert;
    TapOptions options = TapOptions::defaultFilter;
    EventMask mask{};
};

using TapID = std::uint64_t;

}  // namespace vell::sim
