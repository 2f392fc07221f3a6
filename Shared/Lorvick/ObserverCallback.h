#pragma once

#include "Platform/Accessibility/AXObject.h"
#include "Shared/Lorvick/AXNotification.h"

#include <functional>
#include <optional>

namespace vell::lorvick {

class Observer;
class UIElement;

// What an observer calls for each notification: the observer, the element the notification is about, and the
// notification; the second form also gets the notification's information, or none when it is not a
// dictionary.
using ObserverCallback = std::function<void(Observer& observer, const UIElement& element, AXNotification notification)>;
using ObserverCallbackWithInfo =
    std::function<void(Observer& observer, const UIElement& element, AXNotification notification,
                       const std::optional<AXObject::Dictionary>& info)>;

}  // namespace vell::lorvick
