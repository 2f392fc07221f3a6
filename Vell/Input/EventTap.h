#pragma once

#include "Platform/Events/EventTapPort.h"
#include "Platform/Events/EventTapLocation.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class EventSystem;

// A tap on the event stream at one location, delivering on the main run loop. It is made off: until `enable` its
// callback never runs and events pass it untouched, so a set of taps can be built first and armed together.
// `enable`, `disable` and `invalidate` take the tap's own lock and may be called from any thread.
//
// At most ten taps live at once: making another is refused with "Too many active EventTaps, rejecting creation
// of <label>", and a tap the system cannot make logs "Error creating event tap "<label>""; either way the tap has
// no port, never fires and does nothing when enabled. Invalidation, once, ends the tap for good; destroying it
// invalidates it.
//
// Typical use:
//     EventTap tap("Echo watch", {EventType::leftMouseUp}, EventTapLocation::sessionEventTap(),
//                  EventTapPlacement::tailAppend, EventTapOptions::listenOnly,
//                  [](const Event& event, EventTap& self) { self.disable(); return event; });
//     tap.enable();
class EventTap {
public:
    // Answers the event to pass on, or nothing to drop it (which a listen-only tap cannot do).
    using Callback = std::function<std::optional<Event>(const Event&, EventTap&)>;

    static constexpr std::size_t kMaximumLiveTaps = 10;

    // Makes the tap on the event system of the platform bound to the process.
    EventTap(std::string label, const std::vector<EventType>& types, EventTapLocation location,
             EventTapPlacement placement, EventTapOptions options, Callback callback);
    EventTap(EventSystem& events, std::string label, const std::vector<EventType>& types, EventTapLocation location,
             EventTapPlacement placement, EventTapOptions options, Callback callback);
    ~EventTap();
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    const std::string& label() const { return label_; }
    EventTapLocation location() const { return location_; }
    // Whether the system made the tap and it has not been invalidated.
    bool hasValidPort() const;
    // Whether its callback runs.
    bool isEnabled() const;

    // Turns the port on and attaches the tap to the main run loop; nothing without a port.
    void enable();
    // Detaches the tap from the run loop and turns its port off.
    void disable();
    // Once: leaves the live taps, detaches and releases the port.
    void invalidate();

    // How many taps have a port now.
    static std::size_t liveTapCount();

private:
    struct State;

    const std::string label_;
    const EventTapLocation location_;
    const std::shared_ptr<State> state_;
};

}  // namespace vell
