/*
 * Tracks where the control item's window is and publishes its frame, its screen and the frame as
 * far as it lies on that screen. Several sources of movement are merged into one trigger that
 * carries no value; each trigger reads the window anew. Frame and screen settle separately and are
 * then combined, so `onScreenFrame` follows them after a further quiet period.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/Concurrency/CombineLatest.h"
#include "Platform/Concurrency/Compact.h"
#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Screens/Screens.h"
#include "Platform/StatusBar/StatusBar.h"

#include <algorithm>

namespace vell {

namespace {

// Geometry settles for this long before it is published, so a relayout in several steps is seen once.
constexpr Duration kGeometryQuietPeriod = seconds(0.05);

// Zero when the rectangles are apart or only touch. Widths 0 to 100 and 80 to 120, both with
// heights 0 to 20, overlap by 20 by 20, which gives 400. Each side is tested by itself, because
// two negative sides would multiply to a positive area.
double intersectionArea(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

std::optional<Rect> ControlItem::currentWindowFrame() const {
    requireMainActor();
    // Looks at `storage_` itself rather than calling `storage()`, so that asking for the frame
    // does not make a status item.
    if (!window.get() || !storage_) return std::nullopt;
    return storage_->statusItem().windowFrame();
}

// The window's screen is the one it overlaps most, as the window server assigns it.
std::optional<Screen> ControlItem::currentScreen() {
    const std::optional<Rect> windowFrame = currentWindowFrame();
    if (!windowFrame) return std::nullopt;
    std::optional<Screen> best;
    // Starting at zero with a strict comparison leaves out screens the window does not touch, and
    // on a tie the screen listed first stays.
    double bestArea = 0;
    for (const Screen& candidate : dependencies_.screens.screens()) {
        const double area = intersectionArea(candidate.frame, *windowFrame);
        if (area > bestArea) {
            best = candidate;
            bestArea = area;
        }
    }
    return best;
}

void ControlItem::configureGeometryCancellables(SubscriptionSet& subscriptions) {
    struct Trigger {};
    const auto toTrigger = map([](const auto&) { return Trigger{}; });
    // A new window, a new layout of the bar or a new screen configuration may each move the window.
    const Publisher<Trigger> moves = merge(window.publisher() | toTrigger,
                                           dependencies_.statusBar.layoutChanges() | toTrigger,
                                           dependencies_.screens.parameterChanges() | toTrigger);
    // Readings without a frame are dropped, so this stream does not clear `frame` when the window
    // goes. Duplicates are removed ahead of the debounce, so triggers that did not move the window
    // do not restart the quiet period.
    subscriptions.add(moves | map([this](Trigger) { return currentWindowFrame(); }) | compact() | removeDuplicates() |
                      debounce(kGeometryQuietPeriod, RunLoop::main()) |
                      sink([this](const Rect& windowFrame) { frame.set(windowFrame); }));
    subscriptions.add(moves | map([this](Trigger) { return window.get() ? std::optional(currentScreen()) : std::nullopt; }) |
                      compact() | debounce(kGeometryQuietPeriod, RunLoop::main()) |
                      sink([this](const std::optional<Screen>& windowScreen) { screen.set(windowScreen); }));
    const Publisher<Rect> screenFrames =
        screen.publisher() | compact() | map([](const Screen& current) { return current.frame; });
    // Nothing comes through until both a screen and a frame are known. The quiet period also
    // covers the moment when one of the two has changed and the other has not yet.
    subscriptions.add(combineLatest(screenFrames, frame.publisher() | compact()) | removeDuplicates() |
                      debounce(kGeometryQuietPeriod, RunLoop::main()) |
                      sink([this](const std::pair<Rect, Rect>& frames) {
                          // A window pushed off its screen clears the value: one spanning x from
                          // -10000 to -9970 does not meet a screen that starts at 0.
                          const auto& [screenFrame, windowFrame] = frames;
                          onScreenFrame.set(windowFrame.intersects(screenFrame) ? std::optional(windowFrame)
                                                                                : std::nullopt);
                      }));
}

}  // namespace vell
