/*
 * Keeps one small window and, at each showing, moves it to the screen it is given.
 */
#include "Vell/MenuBar/PopoverAnchorWindow.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

namespace {

constexpr Size kWindowSize{1, 1};

}  // namespace

const PopoverAnchorWindow::ContentView& PopoverAnchorWindow::show(const Screen& screen) {
    requireMainActor();
    if (!window_) window_ = std::make_unique<RegisteredWindow>("", OwnWindowTraits{.level = kLevel, .ignoresMouseEvents = true});
    const Rect& visible = screen.visibleFrame;
    // A visible frame from x 0 to 1440 with its top at 875 gives the origin (720, 874).
    const Rect frame{Point{visible.midX(), visible.maxY() - kWindowSize.height}, kWindowSize};
    window_->orderFront(frame);
    contentView_.frame = frame;
    return contentView_;
}

}  // namespace vell
