#pragma once

#include "Platform/Accessibility/AXObserverTypes.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Lorvick/AXNotification.h"
#include "Shared/Lorvick/ObserverCallback.h"
#include "Shared/Lorvick/UIElement.h"

#include <memory>
#include <mutex>
#include <optional>

namespace vell {
class RunLoop;
}

namespace vell::lorvick {

// Delivers the accessibility notifications of one process to a callback, for the elements it is registered
// for, on the run loop of the thread that made it (while that loop runs). A notification that arrives after
// its Observer has gone is dropped, and the callback never runs under a lock of the library, so it may call
// anything, this observer included. Started when made; stopped and unregistered when the last holder lets go.
class Observer : public std::enable_shared_from_this<Observer> {
public:
    // Both fail with the platform's code, or with failure when the platform gives no observer or the calling
    // thread has no run loop to deliver on.
    static std::shared_ptr<Observer> create(ProcessID pid, ObserverCallback callback);
    static std::shared_ptr<Observer> createWithInfo(ProcessID pid, ObserverCallbackWithInfo callback);

    ~Observer();
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    ProcessID pid() const { return pid_; }
    // The application element of the observed process, made anew on each call; none for a negative pid.
    std::optional<UIElement> application() const;

    // Delivery pauses while stopped; registrations stay.
    void start();
    void stop();

    // Registering twice, or removing what is not registered, is no error.
    void addNotification(AXNotification notification, const UIElement& element);
    void removeNotification(AXNotification notification, const UIElement& element);

    // The platform observer, for the library's own use.
    const AXObserverRef& platformObserver() const { return state_.axObserver; }

private:
    struct State {
        Accessibility* platform = nullptr;  // the one that made the observer, which it keeps using
        AXObserverRef axObserver;
        ObserverCallback callback;
        ObserverCallbackWithInfo callbackWithInfo;
        RunLoop* runLoop = nullptr;
        bool isStarted = false;
    };

    // One of the platform's calls that register an observer for a notification of an element, or unregister it.
    using RegistrationCall =
        AXErrorCode (Accessibility::*)(const AXObserverRef&, const AXUIElementRef&, std::string_view);

    Observer(ProcessID pid, State state);
    // An Observer around the platform observer that `makeAXObserver` makes with the bound platform, registered
    // and started.
    template <class MakeAXObserver>
    static std::shared_ptr<Observer> made(ProcessID pid, MakeAXObserver&& makeAXObserver, ObserverCallback callback,
                                          ObserverCallbackWithInfo callbackWithInfo);
    static std::shared_ptr<Observer> registered(ProcessID pid, State state);
    // Runs the call under the observer's lock and the element's; `alreadyDone`, the code for a registration that
    // is already as asked, is no error.
    void changeRegistration(RegistrationCall call, AXNotification notification, const UIElement& element,
                            AXErrorCode alreadyDone);
    static void deliver(const AXObserverRef& observer, const AXUIElementRef& element, std::string_view notification,
                        const std::optional<AXObject>& info);
    static void deliverPlain(const AXObserverRef& observer, const AXUIElementRef& element, std::string_view notification);
    static void deliverWithInfo(const AXObserverRef& observer, const AXUIElementRef& element,
                                std::string_view notification, const AXObject& info);

    const ProcessID pid_;
    mutable std::mutex lock_;
    State state_;
};

}  // namespace vell::lorvick
