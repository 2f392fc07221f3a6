#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Events/HotKeys.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The hot keys of the simulated Mac, reached through a link; their events arrive on the link's push executor
// (the main run loop).
class SimulatedHotKeys final : public HotKeys {
public:
    explicit SimulatedHotKeys(sim::Link& link);
    ~SimulatedHotKeys() override;
    SimulatedHotKeys(const SimulatedHotKeys&) = delete;
    SimulatedHotKeys& operator=(const SimulatedHotKeys&) = delete;

    HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, EventHotKeyID id) override;
    OSStatus unregisterHotKey(EventHotKeyRef reference) override;
    // Always in place: the simulated Mac's events reach the process through its link.
    HotKeyHandlerInstallation installEventHandler(HotKeyEventHandler handler) override;

private:
    sim::Link& link_;
    PassthroughSubject<HotKeyEvent> events_;
    sim::Link::PushHandlerId pushHandler_;
};

}  // namespace vell
