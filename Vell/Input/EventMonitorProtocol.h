#pragma once

namespace vell {

// One shape for the inputs of the HID event manager, event monitors and event taps alike, so that it can start,
// stop and check all of them through one list.
class EventMonitorProtocol {
public:
    virtual ~EventMonitorProtocol() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    // Makes sure the input runs, restoring it when it does not; whether it runs afterwards.
    virtual bool restartIfNeeded() = 0;
};

}  // namespace vell
