#pragma once

#include <string>

namespace vell {

// One element object of the accessibility interface: an application, a window, a menu bar, a menu-bar item
// or the system-wide element. The object stays what it was made for; whether that element still exists is
// found out by the calls made on it.
class AXPlatformElement {
public:
    virtual ~AXPlatformElement() = default;

    // Whether the two objects denote the same element (CFEqual), however each was obtained.
    virtual bool isEqual(const AXPlatformElement& other) const = 0;
    // The platform's own text for the object, for logs (CFCopyDescription).
    virtual std::string description() const = 0;
};

}  // namespace vell
