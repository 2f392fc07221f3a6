/*
 * Creates observers and manages their notifications and run loops. The simulator issues an id for
 * each new observer, which is wrapped in a SimulatedObserver and registered with the shared hub.
 * Later calls need an observer of that class: adding or removing a notification sends its id along
 * with the element, while attaching to a run loop is left to the observer itself.
 */
#include "Platform/Simulated/Accessibility/SimulatedAccessibility.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace accessibilityCalls = sim::callNames::accessibility;

using nlohmann::json;

namespace {

// Null for an empty reference and for an observer of another class. The pointer is borrowed and
// lasts only as long as the reference keeps the observer alive.
SimulatedObserver* simulatedObserver(const AXObserverRef& observer) {
    return dynamic_cast<SimulatedObserver*>(observer.get());
}

}  // namespace

AXErrorCode SimulatedAccessibility::createObserver(ProcessID pid, SimulatedObserver::Callback callback,
                                                   AXObserverRef& observer) {
    const sim::Reply reply = link_.call(accessibilityCalls::createObserver, {{"pid", pid}});
    if (!reply.ok()) return errorOf(reply);
    // In parsed JSON, 7 counts as unsigned but -1 and 7.0 do not, so those are refused before an
    // observer exists.
    if (!reply.result.is_number_unsigned()) return AXErrorCode::failure;
    auto created = std::make_shared<SimulatedObserver>(reply.result.get<std::uint64_t>(), callback, observers_);
    // The hub gets the observer before the caller does, and the output is set last, so the error
    // returns above leave it unchanged.
    observers_->add(created);
    observer = std::move(created);
    return AXErrorCode::success;
}

AXErrorCode SimulatedAccessibility::observerCreate(ProcessID pid, AXObserverCallback callback, AXObserverRef& observer) {
    return createObserver(pid, callback, observer);
}

AXErrorCode SimulatedAccessibility::observerCreateWithInfoCallback(ProcessID pid, AXObserverCallbackWithInfo callback,
                                                                   AXObserverRef& observer) {
    return createObserver(pid, callback, observer);
}

AXErrorCode SimulatedAccessibility::observerAddNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                                            std::string_view notification) {
    const SimulatedObserver* simulated = simulatedObserver(observer);
    // Checked before the element: with both unusable the caller sees this code, not the
    // illegalArgument that ask gives for the element.
    if (!simulated) return AXErrorCode::invalidUIElementObserver;
    return ask(element, accessibilityCalls::addNotification, {{"observer", simulated->id()}, {"notification", notification}})
        .error;
}

AXErrorCode SimulatedAccessibility::observerRemoveNotification(const AXObserverRef& observer,
                                                               const AXUIElementRef& element,
                                                               std::string_view notification) {
    const SimulatedObserver* simulated = simulatedObserver(observer);
    if (!simulated) return AXErrorCode::invalidUIElementObserver;
    return ask(element, accessibilityCalls::removeNotification,
               {{"observer", simulated->id()}, {"notification", notification}})
        .error;
}

void SimulatedAccessibility::observerAddToRunLoop(const AXObserverRef& observer, RunLoop& loop) {
    // There is no code to return, so an observer of another class is passed over silently.
    if (SimulatedObserver* simulated = simulatedObserver(observer)) simulated->addToRunLoop(loop);
}

void SimulatedAccessibility::observerRemoveFromRunLoop(const AXObserverRef& observer, RunLoop& loop) {
    if (SimulatedObserver* simulated = simulatedObserver(observer)) simulated->removeFromRunLoop(loop);
}

}  // namespace vell
