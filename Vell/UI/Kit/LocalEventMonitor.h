#pragma once

#include "Platform/Events/EventConstants.h"
#include "Vell/Input/EventMonitor.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

namespace vell {

// A local event monitor (EventMonitor.h) on the event system given that a view keeps installed exactly while it is enabled: one at most,
// whatever the toggling, and none once the view has gone. The view owns it. Main thread only.
class LocalEventMonitorModifier : public QObject {
public:
    LocalEventMonitorModifier(QWidget& view, EventSystem& events, EventMask mask, EventMonitor::LocalHandler handler);

    // Starts the monitor when true and stops it when false, each time it is called, changed or not.
    void setEnabled(bool isEnabled);
    bool isEnabled() const { return isEnabled_; }

private:
    EventMonitor monitor_;
    bool isEnabled_ = false;
};

// Watches the application's events of `mask` while enabled (`setEnabled` on the answer changes that later); the
// handler answers the event to pass on, or none to swallow it.
LocalEventMonitorModifier& localEventMonitor(QWidget& view, EventSystem& events, EventMask mask, bool isEnabled,
                                             EventMonitor::LocalHandler handler);

// A key press of the virtual key `key` runs `action`, which answers whether the press goes on to the other controls
// (true) or is swallowed (false); presses of other keys pass untouched.
//
//     onKeyDown(list, events, 36, true, [&] { activateSelection(); return false; });  // Return
LocalEventMonitorModifier& onKeyDown(QWidget& view, EventSystem& events, std::uint16_t key, bool isEnabled,
                                     std::function<bool()> action);

}  // namespace vell
