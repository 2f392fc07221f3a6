/*
 * Keeps the state of one showing at a time: a new showing clears the last one first, and closing
 * drops the close action without running it.
 */
#include "Vell/UI/MenuBarLayoutEditorPanel.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

void MenuBarLayoutEditorPanel::show(const Screen& screen, std::function<void()> closeAction) {
    requireMainActor();
    close();
    anchorView_ = anchorWindow_.show(screen);
    screen_ = screen;
    closeAction_ = std::move(closeAction);
}

void MenuBarLayoutEditorPanel::close() {
    requireMainActor();
    screen_.reset();
    closeAction_ = nullptr;
    anchorView_.reset();
}

}  // namespace vell
