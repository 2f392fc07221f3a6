#include "Vell/UI/MenuBarLayoutEditorPanel.h"

namespace vell {

void MenuBarLayoutEditorPanel::show(const Screen& screen, std::function<void()> closeAction) {
    close();
    screen_ = screen;
    closeAction_ = std::move(closeAction);
}

void MenuBarLayoutEditorPanel::close() {
    screen_.reset();
    closeAction_ = nullptr;
}

}  // namespace vell
