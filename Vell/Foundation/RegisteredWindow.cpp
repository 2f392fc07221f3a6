/*
 * Keeps one window listed with the window server and remembers enough to list it again. Placing it
 * moves a listed window or orders in a new one. The title, trait and alpha setters store their
 * value first and pass it on only while the window is listed, so an unlisted one gets it when next
 * ordered in. A number counts only under the binding it was given in, and a refused call leads to
 * a probe that drops a number the server no longer knows.
 */
#include "Vell/Foundation/RegisteredWindow.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Vell/Foundation/ScreenGeometry.h"

namespace vell {

RegisteredWindow::RegisteredWindow(WindowServer& windowServer, std::string title, OwnWindowTraits traits)
    : windowServer_(windowServer), title_(std::move(title)), traits_(traits) {}

RegisteredWindow::~RegisteredWindow() { orderOut(); }

void RegisteredWindow::orderFront(const Rect& frame) { place(appKitToWindowServer(frame, ScreenGeometry::primaryScreenHeight())); }

void RegisteredWindow::orderFrontAt(const Rect& bounds) { place(bounds); }

void RegisteredWindow::place(const Rect& bounds) {
    requireMainActor();
    // Both entry points arrive here in window-server space, while frame() answers in AppKit's, so
    // the rectangle is flipped back.
    frame_ = windowServerToAppKit(bounds, ScreenGeometry::primaryScreenHeight());
    isVisible_ = true;
    if (isListedUnderThisBinding()) {
        if (windowServer_.setWindowBounds(number_, bounds) == CGError::success) return;
        forgetUnlessListed();
        // Still listed although the move was refused: ordering in again would list the window
        // twice.
        if (number_ != 0) return;
    }
    number_ = windowServer_.orderInWindow(title_, bounds, traits_);
    binding_ = PlatformBinding::generation();
    // The traits go in with the window but alpha does not, so a value other than 1 is sent
    // separately.
    if (number_ != 0 && alpha_ != 1) windowServer_.setWindowAlpha(number_, alpha_);
}

void RegisteredWindow::orderOut() {
    // A number from an ended binding is dropped without a call, since its window went with that
    // binding.
    if (isListedUnderThisBinding()) windowServer_.orderOutWindow(number_);
    number_ = 0;
    isVisible_ = false;
}

// The image is not stored here, so a window ordered in anew needs it set again by the caller.
bool RegisteredWindow::setImage(const WindowBackingImage& image) {
    return tellWhileListed([&] { return windowServer_.setWindowImage(number_, image); });
}

bool RegisteredWindow::updateImage(int x, int y, const WindowBackingImage& part) {
    return tellWhileListed([&] { return windowServer_.updateWindowImage(number_, x, y, part); });
}

void RegisteredWindow::setTitle(std::string title) {
    requireMainActor();
    title_ = std::move(title);
    tellWhileListed([&] { return windowServer_.setWindowTitle(number_, title_); });
}

void RegisteredWindow::makeKey() {
    requireMainActor();
    tellWhileListed([&] { return windowServer_.makeKeyWindow(number_); });
}

void RegisteredWindow::setLevel(WindowLevel level) {
    requireMainActor();
    traits_.level = level;
    tellWhileListed([&] { return windowServer_.setWindowLevel(number_, level); });
}

void RegisteredWindow::setHasShadow(bool hasShadow) {
    requireMainActor();
    traits_.hasShadow = hasShadow;
    tellWhileListed([&] { return windowServer_.setWindowHasShadow(number_, hasShadow); });
}

void RegisteredWindow::setBackgroundBlurRadius(double radius) {
    requireMainActor();
    traits_.backgroundBlurRadius = radius;
    tellWhileListed([&] { return windowServer_.setWindowBackgroundBlurRadius(number_, radius); });
}

void RegisteredWindow::setAlphaValue(double alpha) {
    requireMainActor();
    alpha_ = alpha;
    tellWhileListed([&] { return windowServer_.setWindowAlpha(number_, alpha); });
}

bool RegisteredWindow::tellWhileListed(const std::function<CGError()>& call) {
    if (!isListedUnderThisBinding()) return false;
    if (call() == CGError::success) return true;
    forgetUnlessListed();
    return false;
}

WindowID RegisteredWindow::windowNumber() const { return isListedUnderThisBinding() ? number_ : 0; }

bool RegisteredWindow::isListedUnderThisBinding() const {
    return number_ != 0 && binding_ == PlatformBinding::generation();
}

void RegisteredWindow::forgetUnlessListed() {
    // Only the result code matters; the rectangle is discarded.
    Rect bounds;
    if (windowServer_.getScreenRectForWindow(number_, bounds) != CGError::success) number_ = 0;
}

}  // namespace vell
