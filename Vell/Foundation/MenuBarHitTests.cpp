/*
 * Tells whether the pointer is over a screen's menu bar, its notch or the menus of the application
 * that owns the bar. Two coordinate spaces are in play: screen frames have y growing upwards,
 * while the pointer event, display bounds and menu frames have it growing downwards. Band and
 * notch tests therefore take unflippedPointerLocation, and tests against menu frames take
 * pointerLocation. From isMouseInsideApplicationMenu an empty optional means the menus gave no
 * reliable answer, which differs from false.
 */
#include "Vell/Foundation/MenuBarHitTests.h"

#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/UIElement.h"
#include "Vell/Foundation/ScreenGeometry.h"

#include <algorithm>
#include <vector>

namespace vell::MenuBarHitTests {

namespace {

using lorvick::AXError;
using lorvick::Attribute;
using lorvick::UIElement;

// A plain comparison, so every edge of the band is inside.
bool bandHolds(const Screen& screen, double height, Point pointer) {
    // With a frame from y 0 to 900 and a height of 24, y from 876 to 900 counts.
    return screen.frame.minX() <= pointer.x && pointer.x <= screen.frame.maxX() &&
           screen.frame.maxY() - height <= pointer.y && pointer.y <= screen.frame.maxY();
}

bool isPointerInBand(const Screen& screen) {
    const auto pointer = unflippedPointerLocation();
    const auto height = ScreenGeometry::getMenuBarHeight(screen);
    // A pointer or height that cannot be read counts as outside.
    return pointer && height && bandHolds(screen, *height, *pointer);
}

// The menu-bar owner's menu bar; none when there is no owner, no element or the bar cannot be read.
std::optional<UIElement> owningApplicationMenuBar() {
    const auto owner = PlatformBinding::platform().workspace().menuBarOwningApplication();
    if (!owner) return std::nullopt;
    const auto application = UIElement::forRunningApplication(*owner);
    if (!application) return std::nullopt;
    try {
        return application->attribute<UIElement>(Attribute::menuBar);
    } catch (const AXError&) {
        return std::nullopt;
    }
}

// An unreadable list of menus counts as none.
std::vector<UIElement> menusOf(const UIElement& menuBar) {
    try {
        return menuBar.arrayAttribute<UIElement>(Attribute::children).value_or(std::vector<UIElement>{});
    } catch (const AXError&) {
        return {};
    }
}

std::optional<Rect> frameOf(const UIElement& menu) {
    try {
        return menu.attribute<Rect>(Attribute::frame);
    } catch (const AXError&) {
        return std::nullopt;
    }
}

// Every menu's frame, or none when one of them cannot be read.
std::optional<std::vector<Rect>> allMenuFrames(const UIElement& menuBar) {
    std::vector<Rect> frames;
    for (const UIElement& menu : menusOf(menuBar)) {
        const auto frame = frameOf(menu);
        // The unread frame could be the one under the pointer, so a partial list could not support
        // the answer false.
        if (!frame) return std::nullopt;
        frames.push_back(*frame);
    }
    return frames;
}

// The screen's menu-bar band in the window server's space, at the bar's height as it reads now.
std::optional<Rect> globalBand(const Screen& screen) {
    const auto height = ScreenGeometry::getMenuBarHeight(screen);
    if (!height) return std::nullopt;
    const Rect display = PlatformBinding::platform().windowServer().displayBounds(ScreenGeometry::displayID(screen));
    // y grows downwards here, so the band starts at the display's minY.
    return makeRect(display.minX(), display.minY(), display.width(), *height);
}

}  // namespace

std::optional<Point> pointerLocation() {
    const auto event = PlatformBinding::platform().events().createEvent();
    if (!event) return std::nullopt;
    return event->location();
}

std::optional<Point> unflippedPointerLocation() {
    const auto pointer = pointerLocation();
    if (!pointer) return std::nullopt;
    const auto screens = PlatformBinding::platform().screens().screens();
    if (screens.empty()) return std::nullopt;
    // The flip uses the first screen's height, whichever screen is being tested, because that
    // screen anchors both spaces.
    return windowServerToAppKit(*pointer, screens.front().frame.height());
}

bool isMouseInsideMenuBar(const Screen& screen) { return isPointerInBand(screen); }

bool isMouseInsideNotch(const Screen& screen) {
    const auto pointer = unflippedPointerLocation();
    if (!pointer || !screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return false;
    const double left = screen.auxiliaryTopLeftArea->maxX();
    const double inset = screen.safeAreaInsets.top;
    // The notch is the gap between the two top areas: edges at 650 and 850, an inset of 32 and a
    // screen top of 900 give x 650-850 and y 868-901. The extra 1 puts a pointer at the very top
    // edge within the rectangle.
    const Rect notch = makeRect(left, screen.frame.maxY() - inset, screen.auxiliaryTopRightArea->minX() - left, inset + 1);
    return notch.contains(*pointer);
}

std::optional<bool> isMouseInsideApplicationMenu(const Screen& screen) {
    if (!isPointerInBand(screen)) return false;
    const auto pointer = pointerLocation();
    if (!pointer) return false;
    const auto menuBar = owningApplicationMenuBar();
    if (!menuBar) return std::nullopt;
    const auto frames = allMenuFrames(*menuBar);
    if (!frames) return std::nullopt;
    // A hit settles it, even when other frames lie off the band.
    if (std::ranges::any_of(*frames, [&](const Rect& frame) { return frame.contains(*pointer); })) return true;
    const auto band = globalBand(screen);
    if (!band) return false;
    // An empty list does not show that the pointer is clear of the menus, so the answer stays
    // open.
    if (frames->empty()) return std::nullopt;
    // Frames off the band describe another display, or are stale.
    if (std::ranges::all_of(*frames, [&](const Rect& frame) { return frame.intersects(*band); })) return false;
    return std::nullopt;
}

bool isMouseInsideEstimatedApplicationMenu(const Screen& screen) {
    const auto pointer = pointerLocation();
    if (!pointer) return false;
    const auto menus = ScreenGeometry::getApplicationMenuFrame(screen);
    if (!menus) return false;
    double right = menus->maxX();
    if (screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea) {
        // The estimate stops at the notch: a right edge of 700 with the left area ending at 650
        // becomes 650.
        right = std::min(right, screen.auxiliaryTopLeftArea->maxX());
    }
    // Starts at the screen's left edge, so the space before the first menu counts too. The flip
    // leaves x alone, so the screen's minX can be combined with the menus' y.
    const Rect estimate = makeRect(screen.frame.minX(), menus->minY(), right - screen.frame.minX(), menus->height());
    return estimate.contains(*pointer);
}

std::optional<Rect> applicationMenuItemFrame(Point point) {
    const auto menuBar = owningApplicationMenuBar();
    if (!menuBar) return std::nullopt;
    // A menu with an unreadable frame is passed over, since one readable frame holding the point
    // is enough. The point has to be in the window server's space, like the frames.
    for (const UIElement& menu : menusOf(*menuBar)) {
        const auto frame = frameOf(menu);
        if (frame && frame->contains(point)) return frame;
    }
    return std::nullopt;
}

}  // namespace vell::MenuBarHitTests
