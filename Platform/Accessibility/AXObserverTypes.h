#pragma once

#include "Platform/Accessibility/AXObject.h"

#include <memory>
#include <string_view>

namespace vell {

// A platform observer: receives the notifications of one process that it was registered for. Only its
// identity matters to its users.
class AXPlatformObserver {
public:
    virtual ~AXPlatformObserver() = default;
};

using AXObserverRef = std::shared_ptr<AXPlatformObserver>;

// What the platform calls for each notification, on the run loop the observer was added to. The observer is
// the one that was registered; the element is the one the notification is about. No context travels along.
using AXObserverCallback = void (*)(const AXObserverRef& observer, const AXUIElementRef& element,
                                    std::string_view notification);
// The same with the notification's information (a dictionary, as the platform sends it).
using AXObserverCallbackWithInfo = void (*)(const AXObserverRef& observer, const AXUIElementRef& element,
                                            std::string_view notification, const AXObject& info);

}  // namespace vell
