#pragma once

#include "Platform/Accessibility/AXObject.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Shared/Lorvick/Action.h"
#include "Shared/Lorvick/Attribute.h"
#include "Shared/Lorvick/ObserverCallback.h"
#include "Shared/Lorvick/Role.h"
#include "Shared/Lorvick/Subrole.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::lorvick {

class AttributeValue;
class Observer;

namespace detail {
struct ElementStorage;
}

// The system's handle on one element of the accessibility interface: an application, one of its windows, its
// menu bar or extras menu bar, a menu-bar item, or the system-wide element. Copies share one storage, and so
// do all handles made from the same platform element object (through a process-wide registry): calls on it
// never overlap and they see one recorded messaging time-out. Usable from any thread; each call holds the
// element's lock only around its one platform call, so a call to a hung application holds it until the
// messaging time-out ends the call.
//
// Reads treat "no value" (noValue) and "no such attribute" (attributeUnsupported) as an empty result; every
// other platform failure throws AXError, so callers can tell a missing attribute from a dead or hung
// application. The library logs only to the system log, under "Lorvick".
class UIElement {
public:
    // Creation (UIElement.cpp). The default messaging time-out is applied to an element object the first
    // time it is wrapped.
    explicit UIElement(AXUIElementRef element);
    // The application element of the process, made without looking the process up; none when negative.
    static std::optional<UIElement> forKnownProcessID(ProcessID pid);
    // The application element of a running application with the identifier; none when there is none.
    static std::optional<UIElement> forProcessID(ProcessID pid);
    // None once the application has terminated.
    static std::optional<UIElement> forRunningApplication(const RunningApplication& application);
    // Every running application that is not prohibited from having a user interface, in the workspace's order.
    static std::vector<UIElement> all();
    static std::vector<UIElement> allForBundleID(std::string_view bundleIdentifier);
    static UIElement systemWideElement();

    // Attributes (UIElement+Attributes.cpp). T is one of UIElement, Point, Size, Rect, AXRange, AXError,
    // std::string, bool, double, std::int64_t, AXObject::List or AttributeValue (the value as it is); a value
    // of another type fails with illegalArgument.
    template <class T>
    std::optional<T> attribute(std::string_view name) const;
    template <class T>
    std::optional<T> attribute(Attribute attribute) const { return this->attribute<T>(rawValue(attribute)); }
    // A list attribute, each entry as T; illegalArgument when the value is not a list.
    template <class T>
    std::optional<std::vector<T>> arrayAttribute(std::string_view name) const;
    template <class T>
    std::optional<std::vector<T>> arrayAttribute(Attribute attribute) const {
        return arrayAttribute<T>(rawValue(attribute));
    }
    // At most `maxValues` entries of a list attribute from `startAtIndex`.
    template <class T>
    std::optional<std::vector<T>> valuesForAttribute(std::string_view name, std::int64_t startAtIndex,
                                                     std::int64_t maxValues) const;
    template <class T>
    std::optional<std::vector<T>> valuesForAttribute(Attribute attribute, std::int64_t startAtIndex,
                                                     std::int64_t maxValues) const {
        return valuesForAttribute<T>(rawValue(attribute), startAtIndex, maxValues);
    }
    // Empty when the element does not have it or it is not a list; throws when it has no value.
    std::optional<std::int64_t> valueCountForAttribute(std::string_view name) const;
    std::optional<std::int64_t> valueCountForAttribute(Attribute attribute) const;
    std::vector<std::string> attributesAsStrings() const;
    // The names that are members of Attribute, in the platform's order; the others are logged and skipped.
    std::vector<Attribute> attributes() const;
    std::vector<std::string> parameterizedAttributesAsStrings() const;
    std::vector<Attribute> parameterizedAttributes() const;
    template <class T>
    std::optional<T> parameterizedAttribute(std::string_view name, const AttributeValue& parameter) const;
    template <class T>
    std::optional<T> parameterizedAttribute(Attribute attribute, const AttributeValue& parameter) const {
        return parameterizedAttribute<T>(rawValue(attribute), parameter);
    }
    // True for an attribute the element has, with a value or without one.
    bool attributeIsSupported(std::string_view name) const;
    bool attributeIsSupported(Attribute attribute) const { return attributeIsSupported(rawValue(attribute)); }
    bool attributeIsSettable(std::string_view name) const;
    bool attributeIsSettable(Attribute attribute) const { return attributeIsSettable(rawValue(attribute)); }
    void setAttribute(std::string_view name, const AttributeValue& value) const;
    void setAttribute(Attribute attribute, const AttributeValue& value) const;

    // Batch reads (UIElement+Batch.cpp): one platform call for many attributes. Names the element has no value
    // for, or does not have, are left out; any other failure of one of them fails the whole read.
    std::map<std::string, AttributeValue> getMultipleAttributes(const std::vector<std::string>& names) const;
    std::map<Attribute, AttributeValue> getMultipleAttributes(const std::vector<Attribute>& attributes) const;
    template <class... More>
    std::map<Attribute, AttributeValue> getMultipleAttributes(Attribute first, More... more) const {
        return getMultipleAttributes(std::vector<Attribute>{first, more...});
    }
    // The lenient form: never fails; whatever could not be read is left out, and lists come as lists of values.
    std::map<Attribute, AttributeValue> attributeValues(const std::vector<Attribute>& attributes) const;
    // Every recognised attribute with its value, for people; "InvalidUIElement" when that cannot be read.
    std::string inspect() const;

    // Actions (UIElement+Actions.cpp).
    std::vector<std::string> actionsAsStrings() const;
    std::vector<Action> actions() const;
    std::optional<std::string> actionDescription(std::string_view action) const;
    std::optional<std::string> actionDescription(Action action) const;
    void performAction(std::string_view action) const;
    void performAction(Action action) const;

    // Identity and structure (UIElement.cpp).
    ProcessID pid() const;
    std::optional<Role> role() const;
    std::optional<Subrole> subrole() const;
    std::optional<std::vector<UIElement>> windows() const;
    // The element at a point of the global space (top-left origin); none over empty space.
    std::optional<UIElement> elementAtPosition(float x, float y) const;
    // Equal when both denote the same element, whichever objects they were made from.
    bool operator==(const UIElement& other) const;
    // Text for logs (UIElement+Description.cpp): <AXWindow "Inbox" (pid=412)>.
    std::string description() const;

    // Observers of the element's process; none when the element is gone, logged when creation fails otherwise
    // (Observer.cpp).
    std::shared_ptr<Observer> createObserver(ObserverCallback callback) const;
    std::shared_ptr<Observer> createObserverWithInfo(ObserverCallbackWithInfo callback) const;

    // Messaging time-outs, in seconds (UIElement+MessagingTimeout.cpp). A value at or below 0 means none.
    void setMessagingTimeout(float seconds) const;
    // The last time-out applied successfully; 0 until one is.
    float messagingTimeout() const;
    float currentMessagingTimeout() const { return messagingTimeout(); }
    // As setMessagingTimeout, with failures ignored (the recorded time-out then stays as it was).
    void setMessagingTimeoutIgnoringFailure(float seconds) const;
    // Applied to element objects wrapped from now on; 0 (the initial value) applies none.
    static float defaultMessagingTimeout();
    static void setDefaultMessagingTimeout(float seconds);
    // The time-out of the system-wide element, which every element without its own waits for.
    static float globalMessagingTimeout();
    static void setGlobalMessagingTimeout(float seconds);

    static bool isProcessTrusted(bool withPrompt);

    // The platform element and the storage behind it, for the library's own use.
    const AXUIElementRef& platformElement() const;

    detail::ElementStorage& storage() const { return *storage_; }

private:
    std::shared_ptr<detail::ElementStorage> storage_;
};

}  // namespace vell::lorvick
