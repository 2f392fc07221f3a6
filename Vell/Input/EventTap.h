#pragma once

#include "Platform/Events/EventTapPort.h"
#include "Platform/Events/EventTapLocation.h"
#include "Vell/Input/EventMonitorProtocol.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class EventSystem;

// A tap on the event stream at one location, delivering on the main run loop. It is made stopped: until `start`
// its callback never runs and events pass it untouched, so a set of taps can be built first and armed together.
// Every operation takes the tap's own lock and may be called from any thread.
//
// At most ten taps live at once: making another is refused with "Too many active EventTaps, rejecting creation
// of <label>", and a tap the system cannot make logs "Error creating event tap "<label>""; either way the tap has
// no port, never fires and does nothing when started. A tap remembers how it was made, so that the restart check
// can make it again once its port has died. When the system switches a tap off (its callback was too slow, or
// the person's input), the tap logs why and switches itself on again. Invalidation, once, ends the tap for good;
// destroying it invalidates it.
//
// Typical use:
//     EventTap tap(platform.events(), "Echo watch", {EventType::leftMouseUp}, EventTapLocation::sessionEventTap(),
//                  EventTapPlacement::tailAppend, EventTapOptions::listenOnly,
//                  [](const Event& event, EventTap& self) { self.stop(); return event; });
//     tap.start();
class EventTap final : public EventMonitorProtocol {
public:
    // Answers the event to pass on, or nothing to drop it (which a listen-only tap cannot do).
    using Callback = std::function<std::optional<Event>(const Event&, EventTap&)>;

    static constexpr std::size_t kMaximumLiveTaps = 10;

    EventTap(EventSystem& events, std::string label, const std::vector<EventType>& types, EventTapLocation location,
             EventTapPlacement placement, EventTapOptions options, Callback callback);
    ~EventTap() override;
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    const std::string& label() const { return label_; }
    EventTapLocation location() const { return location_; }
    // Whether the system made the tap and it has not been invalidated.
    bool hasValidPort() const;
    // Whether its callback runs.
    bool isEnabled() const;

    // Turns the port on and attaches the tap to the main run loop; nothing without a port.
    void start() override;
    // Detaches the tap from the run loop and turns its port off.
    void stop() override;
    // Makes the tap again when its port is gone, then makes sure it runs; false when it cannot be made.
    bool restartIfNeeded() override;
    // Whether the port is alive, making the tap again when it is not; a tap that ran before runs again.
    bool ensureValid();
    // Once: leaves the live taps, detaches and releases the port.
    void invalidate();

    // How many taps have a port now.
    static std::size_t liveTapCount();

private:
    struct State;

    // Asks the system for the port; leaves the tap without one, logged, when refused.
    bool createPort(std::string_view failureLine);
    bool recreate();

    const std::string label_;
    const EventTapLocation location_;
    EventSystem& events_;
    const EventMask mask_;
    const EventTapPlacement placement_;
    const EventTapOptions options_;
    const std::shared_ptr<State> state_;
};

}  // namespace vell
