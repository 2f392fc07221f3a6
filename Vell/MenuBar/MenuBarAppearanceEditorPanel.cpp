#include "Vell/MenuBar/MenuBarAppearanceEditorPanel.h"

namespace vell {

void MenuBarAppearanceEditorPanel::show(const Screen& screen, std::function<void()> closeAction) {
    anchorView_ = anchorWindow_.show(screen);
    screen_ = screen;
    closeAction_ = std::move(closeAction);
}

void MenuBarAppearanceEditorPanel::close() {
    screen_.reset();
    closeAction_ = nullptr;
    anchorView_.reset();
}

}  // namespace vell
