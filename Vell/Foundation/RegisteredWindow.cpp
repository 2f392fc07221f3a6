#include "Vell/Foundation/RegisteredWindow.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"

namespace vell {

RegisteredWindow::RegisteredWindow(std::string title, WindowLevel level, bool ignoresMouseEvents)
    : title_(std::move(title)), level_(level), ignoresMouseEvents_(ignoresMouseEvents) {}

RegisteredWindow::~RegisteredWindow() { orderOut(); }

// The window server measures from the primary screen's top-left corner, AppKit from its bottom-left one.
void RegisteredWindow::orderFront(const Rect& frame) {
    requireMainActor();
    orderOut();
    frame_ = frame;
    isVisible_ = true;
    Platform& platform = PlatformBinding::platform();
    const auto screens = platform.screens().screens();
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    number_ = platform.windowServer().orderInWindow(title_, appKitToWindowServer(frame, primaryHeight), level_,
                                                    ignoresMouseEvents_);
    binding_ = PlatformBinding::generation();
}

void RegisteredWindow::orderOut() {
    if (isListedUnderThisBinding()) PlatformBinding::platform().windowServer().orderOutWindow(number_);
    number_ = 0;
    isVisible_ = false;
}

WindowID RegisteredWindow::windowNumber() const { return isListedUnderThisBinding() ? number_ : 0; }

bool RegisteredWindow::isListedUnderThisBinding() const {
    return number_ != 0 && binding_ == PlatformBinding::generation();
}

}  // namespace vell
