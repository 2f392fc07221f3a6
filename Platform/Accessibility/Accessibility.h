#pragma once

#include "Platform/Accessibility/AXErrorCode.h"
#include "Platform/Accessibility/AXObject.h"
#include "Platform/Accessibility/AXObserverTypes.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class RunLoop;

// The name of the trust check's option that lets the platform ask the user (a truth value).
inline constexpr std::string_view kAXTrustedCheckOptionPrompt = "AXTrustedCheckOptionPrompt";

// The accessibility interface of the platform: elements and their attributes and actions, hit testing,
// messaging time-outs, observers and the trust check. Every call may come from any thread. A call that needs
// an answer from an application that has stopped answering blocks until the element's messaging time-out
// (else the global one, set on the system-wide element) has passed and then fails with cannotComplete; a
// call on an element whose application has quit fails with invalidUIElement.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Elements are made without asking the application.
    virtual AXUIElementRef createApplication(ProcessID pid) = 0;
    virtual AXUIElementRef createSystemWide() = 0;

    virtual AXErrorCode copyAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                           AXObject& value) = 0;
    // A slice of a list attribute: at most `maxValues` entries from `index`.
    virtual AXErrorCode copyAttributeValues(const AXUIElementRef& element, std::string_view attribute,
                                            std::int64_t index, std::int64_t maxValues, AXObject& values) = 0;
    virtual AXErrorCode getAttributeValueCount(const AXUIElementRef& element, std::string_view attribute,
                                               std::int64_t& count) = 0;
    virtual AXErrorCode copyAttributeNames(const AXUIElementRef& element, std::vector<std::string>& names) = 0;
    virtual AXErrorCode copyParameterizedAttributeNames(const AXUIElementRef& element,
                                                        std::vector<std::string>& names) = 0;
    virtual AXErrorCode copyParameterizedAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                                        const AXObject& parameter, AXObject& value) = 0;
    virtual AXErrorCode isAttributeSettable(const AXUIElementRef& element, std::string_view attribute,
                                            bool& settable) = 0;
    virtual AXErrorCode setAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                          const AXObject& value) = 0;
    // One entry per name, in the order asked: the value, or an AXErrorValue for a name that could not be read.
    virtual AXErrorCode copyMultipleAttributeValues(const AXUIElementRef& element,
                                                    const std::vector<std::string>& attributes, std::uint32_t options,
                                                    AXObject& values) = 0;

    virtual AXErrorCode copyActionNames(const AXUIElementRef& element, std::vector<std::string>& names) = 0;
    virtual AXErrorCode copyActionDescription(const AXUIElementRef& element, std::string_view action,
                                              AXObject& description) = 0;
    virtual AXErrorCode performAction(const AXUIElementRef& element, std::string_view action) = 0;

    virtual AXErrorCode getPid(const AXUIElementRef& element, ProcessID& pid) = 0;
    // The element at a point of the global space (top-left origin): anywhere on screen when asked of the
    // system-wide element, else among the application's own elements.
    virtual AXErrorCode copyElementAtPosition(const AXUIElementRef& element, float x, float y,
                                              AXUIElementRef& found) = 0;
    // Seconds; 0 gives the element the global time-out again. Set on the system-wide element it is the global
    // time-out, and 0 restores the platform's default there.
    virtual AXErrorCode setMessagingTimeout(const AXUIElementRef& element, float seconds) = 0;

    // Whether this process may use the interface; the kAXTrustedCheckOptionPrompt option set to true lets the
    // platform ask the user to allow it.
    virtual bool isProcessTrustedWithOptions(const AXObject::Dictionary& options) = 0;
    // Posts a notification of this application's own accessibility object, with its user information, for
    // assistive applications such as screen readers (an announcement request among them).
    virtual void postApplicationNotification(std::string_view notification, const AXObject::Dictionary& userInfo) = 0;

    virtual AXErrorCode observerCreate(ProcessID pid, AXObserverCallback callback, AXObserverRef& observer) = 0;
    virtual AXErrorCode observerCreateWithInfoCallback(ProcessID pid, AXObserverCallbackWithInfo callback,
                                                       AXObserverRef& observer) = 0;
    virtual AXErrorCode observerAddNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                                std::string_view notification) = 0;
    virtual AXErrorCode observerRemoveNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                                   std::string_view notification) = 0;
    // The observer's run-loop source in and out of a run loop: notifications are delivered on the loop the
    // source is in; while it is in none they are dropped.
    virtual void observerAddToRunLoop(const AXObserverRef& observer, RunLoop& loop) = 0;
    virtual void observerRemoveFromRunLoop(const AXObserverRef& observer, RunLoop& loop) = 0;
};

}  // namespace vell
