/*
 * Keeps messaging timeouts for single elements, a default and a global setting. An element's
 * timeout goes to the platform and is then recorded in its storage; the global one is that same
 * setting on the system-wide element. The default is a stored number behind its own mutex, and
 * setting it makes no platform call.
 */
#include "Shared/Lorvick/UIElement.h"

#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/ElementCall.h"

#include <mutex>

namespace vell::lorvick {

using detail::callLocked;

namespace {

struct DefaultTimeout {
    std::mutex lock;
    float seconds = 0;
};

DefaultTimeout& defaultTimeout() {
    static DefaultTimeout instance;
    return instance;
}

// At or below 0 (or not a number): none.
float clamped(float seconds) { return seconds > 0 ? seconds : 0; }

}  // namespace

// The clamped value is recorded only once the platform has accepted it, so a failed call leaves
// the previous number readable. For example, -2 is sent and recorded as 0.
void UIElement::setMessagingTimeout(float seconds) const {
    const float applied = clamped(seconds);
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        const AXErrorCode applying = platform.setMessagingTimeout(element, applied);
        if (applying == AXErrorCode::success) storage_->state.messagingTimeout = applied;
        return applying;
    });
    if (code != AXErrorCode::success) throw AXError(code);
}

// Returns the recorded value without asking the platform.
float UIElement::messagingTimeout() const {
    std::lock_guard lock(storage_->lock);
    return storage_->state.messagingTimeout;
}

void UIElement::setMessagingTimeoutIgnoringFailure(float seconds) const {
    try {
        setMessagingTimeout(seconds);
    } catch (const AXError&) {
    }
}

float UIElement::defaultMessagingTimeout() {
    std::lock_guard lock(defaultTimeout().lock);
    return defaultTimeout().seconds;
}

void UIElement::setDefaultMessagingTimeout(float seconds) {
    std::lock_guard lock(defaultTimeout().lock);
    defaultTimeout().seconds = clamped(seconds);
}

float UIElement::globalMessagingTimeout() { return systemWideElement().messagingTimeout(); }

// An AXError is swallowed on this path, so the caller gets no sign that the setting failed.
void UIElement::setGlobalMessagingTimeout(float seconds) { systemWideElement().setMessagingTimeoutIgnoringFailure(seconds); }

}  // namespace vell::lorvick
