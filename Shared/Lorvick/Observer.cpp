/*
 * Creates platform observers and routes their notifications to the callbacks of the matching
 * Observer. Creation needs a run loop on the calling thread; it makes the platform observer,
 * enters it in a registry and then attaches it to that loop. A notification arrives in a static
 * function, which looks up the Observer by the platform observer's address, translates the name
 * and calls the callback. Where the observer's lock is held together with the registry's or an
 * element's, the observer's is taken first.
 */
#include "Shared/Lorvick/Observer.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/ElementStorage.h"
#include "Shared/Lorvick/LorvickLog.h"

#include <unordered_map>

namespace vell::lorvick {

namespace {

// Finds the Observer of a platform observer, which carries no context of its own. Holds Observers weakly.
struct ObserverRegistry {
    std::mutex lock;
    std::unordered_map<const AXPlatformObserver*, std::weak_ptr<Observer>> entries;
};

ObserverRegistry& observerRegistry() {
    static ObserverRegistry instance;
    return instance;
}

RunLoop& deliveryLoop() {
    RunLoop* loop = RunLoop::current();
    if (!loop) throw AXError(AXErrorCode::failure);
    return *loop;
}

}  // namespace

Observer::Observer(ProcessID pid, State state) : pid_(pid), state_(std::move(state)) {}

template <class MakeAXObserver>
std::shared_ptr<Observer> Observer::made(ProcessID pid, MakeAXObserver&& makeAXObserver, ObserverCallback callback,
                                         ObserverCallbackWithInfo callbackWithInfo) {
    // Fetched first, so that a thread without a run loop fails before the platform is asked for an
    // observer.
    RunLoop& loop = deliveryLoop();
    Accessibility& platform = PlatformBinding::platform().accessibility();
    AXObserverRef axObserver;
    const AXErrorCode code = makeAXObserver(platform, axObserver);
    if (code != AXErrorCode::success) throw AXError(code);
    // The platform and the loop are kept in the state, so start and stop use the same pair
    // whichever thread calls them and whatever is bound by then.
    return registered(pid, State{&platform, std::move(axObserver), std::move(callback), std::move(callbackWithInfo),
                                 &loop, false});
}

std::shared_ptr<Observer> Observer::create(ProcessID pid, ObserverCallback callback) {
    const auto makeAXObserver = [pid](Accessibility& platform, AXObserverRef& axObserver) {
        return platform.observerCreate(pid, &Observer::deliverPlain, axObserver);
    };
    return made(pid, makeAXObserver, std::move(callback), nullptr);
}

std::shared_ptr<Observer> Observer::createWithInfo(ProcessID pid, ObserverCallbackWithInfo callback) {
    const auto makeAXObserver = [pid](Accessibility& platform, AXObserverRef& axObserver) {
        return platform.observerCreateWithInfoCallback(pid, &Observer::deliverWithInfo, axObserver);
    };
    return made(pid, makeAXObserver, nullptr, std::move(callback));
}

std::shared_ptr<Observer> Observer::registered(ProcessID pid, State state) {
    // A success code with no observer behind it is also treated as a failure.
    if (!state.axObserver) throw AXError(AXErrorCode::failure);
    std::shared_ptr<Observer> observer(new Observer(pid, std::move(state)));
    {
        std::lock_guard lock(observerRegistry().lock);
        // Entered before start attaches the observer to its loop, since a notification that finds
        // no entry is dropped.
        observerRegistry().entries[observer->state_.axObserver.get()] = observer;
    }
    observer->start();
    return observer;
}

// Notifications still on their way find no entry and are dropped.
Observer::~Observer() {
    stop();
    // Taken anew because stop has released it. The entry is erased while state_ still holds the
    // platform observer whose address is the key; if a delivery has already removed it, this does
    // nothing.
    std::lock_guard lock(lock_);
    std::lock_guard registryLock(observerRegistry().lock);
    observerRegistry().entries.erase(state_.axObserver.get());
}

std::optional<UIElement> Observer::application() const { return UIElement::forKnownProcessID(pid_); }

void Observer::start() {
    std::lock_guard lock(lock_);
    // A repeated start is ignored, so the platform observer is not added to its loop twice.
    if (state_.isStarted) return;
    state_.platform->observerAddToRunLoop(state_.axObserver, *state_.runLoop);
    state_.isStarted = true;
}

void Observer::stop() {
    std::lock_guard lock(lock_);
    if (!state_.isStarted) return;
    state_.platform->observerRemoveFromRunLoop(state_.axObserver, *state_.runLoop);
    state_.isStarted = false;
}

void Observer::addNotification(AXNotification notification, const UIElement& element) {
    changeRegistration(&Accessibility::observerAddNotification, notification, element,
                       AXErrorCode::notificationAlreadyRegistered);
}

void Observer::removeNotification(AXNotification notification, const UIElement& element) {
    changeRegistration(&Accessibility::observerRemoveNotification, notification, element,
                       AXErrorCode::notificationNotRegistered);
}

// Serves both adding and removing, with `call` choosing the platform function. The code in
// `alreadyDone` counts as success, so adding a notification twice or removing an absent one does
// not throw.
void Observer::changeRegistration(RegistrationCall call, AXNotification notification, const UIElement& element,
                                  AXErrorCode alreadyDone) {
    std::lock_guard lock(lock_);
    // Platform calls on an element are made under its lock, so this may wait for a call running on
    // another thread.
    std::lock_guard elementLock(element.storage().lock);
    const AXErrorCode code =
        (state_.platform->*call)(state_.axObserver, element.platformElement(), rawValue(notification));
    if (code != AXErrorCode::success && code != alreadyDone) throw AXError(code);
}

void Observer::deliverPlain(const AXObserverRef& observer, const AXUIElementRef& element, std::string_view notification) {
    deliver(observer, element, notification, std::nullopt);
}

void Observer::deliverWithInfo(const AXObserverRef& observer, const AXUIElementRef& element,
                               std::string_view notification, const AXObject& info) {
    deliver(observer, element, notification, info);
}

void Observer::deliver(const AXObserverRef& axObserver, const AXUIElementRef& element, std::string_view notification,
                       const std::optional<AXObject>& info) {
    // Keeps the Observer alive through the callback. It is declared outside the block because it
    // may become the last holder, and the destructor takes the registry lock, which must be free
    // by then.
    std::shared_ptr<Observer> observer;
    {
        std::lock_guard lock(observerRegistry().lock);
        const auto found = observerRegistry().entries.find(axObserver.get());
        if (found != observerRegistry().entries.end()) observer = found->second.lock();
        if (!observer) {
            // The Observer is gone or being destroyed, so its entry is of no further use.
            if (found != observerRegistry().entries.end()) observerRegistry().entries.erase(found);
            return;
        }
    }
    const UIElement subject(element);
    const auto member = fromRawValue<AXNotification>(notification);
    if (!member) {
        lorvickLog().log(LogLevel::error, "Unknown AX notification received: " + std::string(notification));
        return;
    }
    ObserverCallback callback;
    ObserverCallbackWithInfo callbackWithInfo;
    {
        // The callbacks are copied under the lock and called after its release, so that they can
        // themselves call stop or addNotification, which take it. A stop made meanwhile does not
        // hold back this delivery.
        std::lock_guard lock(observer->lock_);
        callback = observer->state_.callback;
        callbackWithInfo = observer->state_.callbackWithInfo;
    }
    if (callback) callback(*observer, subject, *member);
    if (callbackWithInfo) {
        // Info that is missing or not a dictionary reaches the callback as none; the notification
        // is still delivered.
        const auto* dictionary = info ? info->as<AXObject::Dictionary>() : nullptr;
        callbackWithInfo(*observer, subject, *member, dictionary ? std::optional(*dictionary) : std::nullopt);
    }
}

}  // namespace vell::lorvick
