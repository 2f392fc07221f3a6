#include "Vell/ZelBar/ZelBarPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/MenuBarHitTests.h"

namespace vell {

namespace {

// The bar's surroundings count as the bar, so that a pointer on its way to an item does not leave it.
constexpr double kNearMargin = 15;

}  // namespace

void ZelBarPanel::show(MenuBarSectionName section, const Screen& screen, bool triggeredByHotkey) {
    requireMainActor();
    currentSection_ = section;
    screen_ = screen;
    isTriggeredByHotkey_ = triggeredByHotkey;
    // Across the screen, right under its menu bar.
    frame_ = makeRect(screen.frame.minX(), screen.visibleFrame.maxY() - kHeight, screen.frame.width(), kHeight);
    setPresented(true);
}

void ZelBarPanel::close() {
    requireMainActor();
    currentSection_.reset();
    screen_.reset();
    isTriggeredByHotkey_ = false;
    setPresented(false);
}

bool ZelBarPanel::isPointerNear() const {
    if (!isPresented()) return false;
    const auto pointer = MenuBarHitTests::unflippedPointerLocation();
    const Rect grown = makeRect(frame_.minX() - kNearMargin, frame_.minY() - kNearMargin,
                                frame_.width() + 2 * kNearMargin, frame_.height() + 2 * kNearMargin);
    return pointer && grown.contains(*pointer);
}

void ZelBarPanel::setPresented(bool presented) const {
    navigation_.isZelBarPresented.set(presented);
}

}  // namespace vell
