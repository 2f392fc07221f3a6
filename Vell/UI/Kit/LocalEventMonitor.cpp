/*
 * Ties an event monitor to a widget's lifetime and builds a single-key watcher on top of it.
 * onKeyDown wraps its action in a handler and hands it to localEventMonitor, which creates the
 * modifier and then sets its first state through setEnabled.
 */
#include "Vell/UI/Kit/LocalEventMonitor.h"

#include "Platform/Concurrency/MainActor.h"

#include <QWidget>

namespace vell {

LocalEventMonitorModifier::LocalEventMonitorModifier(QWidget& view, EventSystem& events, EventMask mask,
                                                     EventMonitor::LocalHandler handler)
    : QObject(&view), monitor_(EventMonitor::local(events, mask, std::move(handler))) {}

void LocalEventMonitorModifier::setEnabled(bool isEnabled) {
    requireMainActor();
    isEnabled_ = isEnabled;
    if (isEnabled) {
        monitor_.start();
    } else {
        monitor_.stop();
    }
}

LocalEventMonitorModifier& localEventMonitor(QWidget& view, EventSystem& events, EventMask mask, bool isEnabled,
                                             EventMonitor::LocalHandler handler) {
    // The view is the modifier's QObject parent and deletes it, so the returned reference must not
    // be used after the view has gone.
    auto* modifier = new LocalEventMonitorModifier(view, events, mask, std::move(handler));
    modifier->setEnabled(isEnabled);
    return *modifier;
}

LocalEventMonitorModifier& onKeyDown(QWidget& view, EventSystem& events, std::uint16_t key, bool isEnabled,
                                     std::function<bool()> action) {
    return localEventMonitor(view, events, eventMaskBit(EventType::keyDown), isEnabled,
                             [key, action = std::move(action)](const Event& event) -> std::optional<Event> {
                                 // The key is compared before the action runs, so presses of other
                                 // keys never trigger it.
                                 if (event.integerField(EventField::keyboardEventKeycode) != key) return event;
                                 if (action()) return event;
                                 return std::nullopt;
                             });
}

}  // namespace vell
