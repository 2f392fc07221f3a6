/*
 * Sets up a frameless, translucent tool window and reports two events to the functions it was
 * given: an Escape that reaches it, and a loss of activation while it is visible. It closes
 * nothing itself. Both functions are called without a test, so neither may be empty.
 */
#include "Vell/Search/SearchPanelWindow.h"

#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QKeyEvent>

namespace vell {

namespace {

// AppKit's floating level, above the normal windows.
constexpr WindowLevel kFloatingLevel = 3;
// Joins the active Space, stays out of window cycling, may stand beside a full-screen window.
constexpr std::uint64_t kSearchPanelCollectionBehavior = collectionBehaviors::moveToActiveSpace | 64 | 256;

}  // namespace

SearchPanelWindow::SearchPanelWindow(std::function<void()> onCancel, std::function<void()> onResignKey)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      onCancel_(std::move(onCancel)),
      onResignKey_(std::move(onResignKey)) {
    setObjectName("MenuBarSearchPanel");
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowLevel(*this, kFloatingLevel);
    addCollectionBehavior(*this, kSearchPanelCollectionBehavior);
    setKeyWhenActivated(*this);
}

void SearchPanelWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    onCancel_();
}

bool SearchPanelWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The base class has handled the event by now. A deactivation that arrives once the window is
    // hidden is not reported.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) onResignKey_();
    return handled;
}

}  // namespace vell
