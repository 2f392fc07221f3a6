/*
 * Makes observers for the process an element belongs to. Both methods hand the element's pid to
 * one of Observer's factories through a shared helper, which turns an AXError into a null pointer.
 */
#include "Shared/Lorvick/UIElement.h"

#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/LorvickLog.h"
#include "Shared/Lorvick/Observer.h"

namespace vell::lorvick {

namespace {

// An element that is gone gives no observer without a word; any other failure is logged.
template <class Make>
std::shared_ptr<Observer> observerOrNone(const UIElement& element, Make&& make) {
    try {
        // The pid read can throw as well as the factory, so both stay inside the try.
        return make(element.pid());
    } catch (const AXError& error) {
        if (error.code() != AXErrorCode::invalidUIElement) {
            lorvickLog().log(LogLevel::error, "Unexpected error creating observer: " + error.description());
        }
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<Observer> UIElement::createObserver(ObserverCallback callback) const {
    // The lambda runs at most once, before this method returns, so it may move the captured
    // callback.
    return observerOrNone(*this, [&](ProcessID pid) { return Observer::create(pid, std::move(callback)); });
}

std::shared_ptr<Observer> UIElement::createObserverWithInfo(ObserverCallbackWithInfo callback) const {
    return observerOrNone(*this, [&](ProcessID pid) { return Observer::createWithInfo(pid, std::move(callback)); });
}

}  // namespace vell::lorvick
