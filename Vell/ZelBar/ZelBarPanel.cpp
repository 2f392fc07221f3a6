#include "Vell/ZelBar/ZelBarPanel.h"

#include "Vell/App/AppState.h"

namespace vell {

void ZelBarPanel::show(MenuBarSectionName section, const Screen& screen, bool triggeredByHotkey) {
    currentSection_ = section;
    screen_ = screen;
    isTriggeredByHotkey_ = triggeredByHotkey;
    // Across the screen, right under its menu bar.
    frame_ = makeRect(screen.frame.minX(), screen.visibleFrame.maxY() - kHeight, screen.frame.width(), kHeight);
    setPresented(true);
}

void ZelBarPanel::close() {
    currentSection_.reset();
    screen_.reset();
    isTriggeredByHotkey_ = false;
    setPresented(false);
}

void ZelBarPanel::setPresented(bool presented) const {
    if (const auto appState = appState_.lock()) appState->navigationState().isZelBarPresented.set(presented);
}

}  // namespace vell
