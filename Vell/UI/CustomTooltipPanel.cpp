#include "Vell/UI/CustomTooltipPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Vell/UI/LabelSize.h"

#include <algorithm>

namespace vell {

namespace {

// The given screen when its frame holds the anchor, else the first screen whose frame does.
std::optional<Screen> screenHolding(Point anchor, const Screen& preferred) {
    if (preferred.frame.contains(anchor)) return preferred;
    for (const Screen& screen : PlatformBinding::platform().screens().screens()) {
        if (screen.frame.contains(anchor)) return screen;
    }
    return std::nullopt;
}

// Centred on the anchor and below it (AppKit's y grows upwards), then moved inside the visible frame. A panel
// wider or taller than the room keeps to the left or bottom edge.
Rect placedBelow(Point anchor, Size size, const Rect& visibleFrame) {
    const double margin = CustomTooltipPanel::kScreenMargin;
    const double x = std::min(anchor.x - size.width / 2, visibleFrame.maxX() - margin - size.width);
    const double y = std::min(anchor.y - size.height, visibleFrame.maxY() - margin - size.height);
    return Rect{Point{std::max(x, visibleFrame.minX() + margin), std::max(y, visibleFrame.minY() + margin)}, size};
}

}  // namespace

CustomTooltipPanel::CustomTooltipPanel() : CustomTooltipPanel(intrinsicLabelSize) {}

CustomTooltipPanel::CustomTooltipPanel(TextMeasure measure)
    : measure_(std::move(measure)), window_("", {.level = windowLevels::popUpMenu, .ignoresMouseEvents = true}) {}

CustomTooltipPanel& CustomTooltipPanel::shared() { return PlatformBinding::scoped<CustomTooltipPanel>(); }

void CustomTooltipPanel::show(const std::string& text, const Screen& screen, std::string owner, Point anchor) {
    requireMainActor();
    text_ = text;
    const Size textSize = measure_(text);
    const Size size{textSize.width + kPadding.width, textSize.height + kPadding.height};
    const std::optional<Screen> home = screenHolding(anchor, screen);
    if (!home) {
        hide(std::nullopt);
        return;
    }
    currentOwner_ = std::move(owner);
    window_.orderFront(placedBelow(anchor, size, home->visibleFrame));
    hideWatchdog_ = startTask(RunLoop::main(), hideWhenForgotten(this));
}

void CustomTooltipPanel::hide(std::optional<std::string> owner) {
    requireMainActor();
    if (owner && owner != currentOwner_) return;
    dismiss();
    hideWatchdog_.cancel();
}

void CustomTooltipPanel::dismiss() {
    currentOwner_.reset();
    window_.orderOut();
}

// The watchdog only dismisses: cancelling it from its own task is left to whoever replaces it.
Task<void> CustomTooltipPanel::hideWhenForgotten(CustomTooltipPanel* panel) {
    co_await sleep(kHideWatchdogDelay);
    panel->dismiss();
}

}  // namespace vell
