/*
 * Runs the showings of the appearance editor's popover. performSetup supplies the content and
 * subscribes to changes of appearance and configuration; show then places the anchor and builds a
 * fresh popover from that content. The popover reports its closing through didClose, while close()
 * also drops the state that belongs to the showing.
 */
#include "Vell/MenuBar/MenuBarAppearanceEditorPanel.h"

#include "Platform/AppKit/ColorPanel.h"
#include "Platform/AppKit/Popover.h"
#include "Platform/Host/Host.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Vell/Foundation/ScreenGeometry.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace vell {

MenuBarAppearanceEditorPanel::MenuBarAppearanceEditorPanel() = default;

MenuBarAppearanceEditorPanel::~MenuBarAppearanceEditorPanel() = default;

void MenuBarAppearanceEditorPanel::performSetup(Content content) {
    // A repeated set-up drops the earlier subscriptions first, or each change would be handled
    // once per set-up.
    observations_.cancelAll();
    content_.emplace(std::move(content));
    observations_.add(content_->host.appearanceChanges().sink([this](std::monostate) {
        if (popover_) popover_->setAppearanceName(content_->host.effectiveAppearanceName());
    }));
    observations_.add(content_->observeConfiguration([this] { resize(); }));
}

void MenuBarAppearanceEditorPanel::show(const Screen& screen, std::function<void()> closeAction) {
    anchorView_ = anchorWindow_.show(screen);
    screen_ = screen;
    closeAction_ = std::move(closeAction);
    if (content_) showPopover(*anchorView_);
}

void MenuBarAppearanceEditorPanel::showPopover(const PopoverAnchorWindow::ContentView& anchor) {
    if (popover_) popover_->performClose();
    popover_ = std::make_unique<Popover>(content_->events);
    popover_->didClose = [this] { didClose(); };
    popover_->setAppearanceName(content_->host.effectiveAppearanceName());
    // Done looks up closeAction_ when it runs instead of holding a copy, so after close() it finds
    // an empty function and does nothing.
    popover_->setContentView(content_->makeEditor([this] {
        if (closeAction_) closeAction_();
    }));
    popover_->setContentSize(content_->contentSize());
    // AppKit's y grows upwards and the window server's downwards, so the frame is flipped by the
    // primary screen's height, whichever screen shows the popover.
    popover_->show(appKitToWindowServer(anchor.frame, ScreenGeometry::primaryScreenHeight()));
    content_->activateApplication();
    popover_->window()->activateWindow();
    popover_->window()->raise();
}

void MenuBarAppearanceEditorPanel::resize() {
    if (popover_) popover_->setContentSize(content_->contentSize());
}

// The colour panel opened from the editor goes with it.
void MenuBarAppearanceEditorPanel::didClose() {
    content_->colorPanel.close();
}

void MenuBarAppearanceEditorPanel::close() {
    // The popover goes once the action that closed it has ended: its own Done may be what runs this.
    if (popover_) {
        popover_->performClose();
        // The move empties popover_ at once, so a resize() before the timer fires does nothing.
        // The shared pointer keeps the lambda copyable.
        QTimer::singleShot(0, QCoreApplication::instance(), [gone = std::shared_ptr<Popover>(std::move(popover_))] {});
    }
    screen_.reset();
    closeAction_ = nullptr;
    anchorView_.reset();
}

}  // namespace vell
