#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Geometry/Geometry.h"

#include <string>

namespace vell {

// One of the application's own windows as the application object lists it: its identifier, whether it is on
// screen and where. Whoever shows the window keeps these current. Main thread.
class AppWindow {
public:
    explicit AppWindow(std::string identifier) : identifier_(std::move(identifier)) {}
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    const std::string& identifier() const { return identifier_; }

    Observable<bool> isVisible{false};
    // In AppKit's global space.
    Observable<Rect> frame{Rect{}};

private:
    const std::string identifier_;
};

}  // namespace vell
