/*
 * Turns a view's position into an anchor for the shared tooltip panel, at once or after a delay.
 * Scheduling first cancels what is pending or shown, then either shows directly or starts a
 * sleeping task on the main run loop that shows when it wakes. The random id names this controller
 * as the owner, so its hide leaves a tooltip shown by another controller alone.
 */
#include "Vell/UI/Kit/CustomTooltipController.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Geometry/RectOperations.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/UI/Kit/CustomTooltipPanel.h"

#include <chrono>

namespace vell {

namespace {

// An empty intersection counts as 0, so a screen the window does not touch is never chosen.
double area(const Rect& rect) { return isEmpty(rect) ? 0 : rect.width() * rect.height(); }

// The screen that holds the most of the window, as a window's screen is; none when it lies on none.
std::optional<Screen> screenOfWindow(const Rect& windowFrame, const std::vector<Screen>& screens) {
    std::optional<Screen> best;
    double bestArea = 0;
    for (const Screen& screen : screens) {
        const double shared = area(intersectionOf(screen.frame, windowFrame));
        // Strictly greater, so on equal shares the earlier screen stays: a window split evenly
        // over two screens gets the first.
        if (shared > bestArea) {
            best = screen;
            bestArea = shared;
        }
    }
    return best;
}

Rect rectOf(const QRect& rect) { return makeRect(rect.x(), rect.y(), rect.width(), rect.height()); }

}  // namespace

CustomTooltipController::CustomTooltipController(QWidget& view, std::string text, Screens& screens)
    : view_(&view), screens_(screens), id_(UUID::random().string()), text_(std::move(text)) {
    requireMainActor();
}

void CustomTooltipController::scheduleShow(double delay) {
    requireMainActor();
    cancel();
    if (delay <= 0) {
        show();
        return;
    }
    timer_ = startTask(RunLoop::main(), showLater(delay));
}

// The task is this controller's: the controller's end cancels it, and a cancelled sleep shows nothing.
Task<void> CustomTooltipController::showLater(double delay) {
    try {
        co_await sleep(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(delay)));
    } catch (const CancellationError&) {
        co_return;
    }
    show();
}

void CustomTooltipController::cancel() {
    requireMainActor();
    timer_.cancel();
    // Drops the finished or cancelled task, leaving an empty handle for the next schedule.
    timer_ = {};
    CustomTooltipPanel::shared().hide(id_);
}

void CustomTooltipController::show() {
    requireMainActor();
    // The view may have been destroyed during the delay; the weak pointer is then null.
    if (!view_ || !view_->parentWidget()) return;
    const std::vector<Screen> screens = screens_.screens();
    if (screens.empty()) return;
    // Qt's y grows down from the top of the primary screen, AppKit's up from its bottom, so its
    // height converts between them: at height 900, a view's bottom edge at y 24 becomes 876.
    const double primaryHeight = screens.front().frame.height();
    const QPointF bottomCentre = view_->mapToGlobal(QPointF(view_->width() / 2.0, view_->height()));
    const Point anchor = windowServerToAppKit(Point{bottomCentre.x(), bottomCentre.y()}, primaryHeight);
    const Rect windowFrame = windowServerToAppKit(rectOf(view_->window()->frameGeometry()), primaryHeight);
    // The window's screen is only a preference; the panel shows on a screen that holds the anchor.
    CustomTooltipPanel::shared().show(text_, anchor, screens, screenOfWindow(windowFrame, screens), id_);
}

}  // namespace vell
