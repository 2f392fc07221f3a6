#include "Vell/UI/MenuBarLayoutEditorPanel.h"

namespace vell {

void MenuBarLayoutEditorPanel::show(const Screen& screen, std::function<void()> closeAction) {
    close();
    anchorView_ = anchorWindow_.show(screen);
    screen_ = screen;
    closeAction_ = std::move(closeAction);
}

void MenuBarLayoutEditorPanel::close() {
    screen_.reset();
    closeAction_ = nullptr;
    anchorView_.reset();
}

}  // namespace vell
