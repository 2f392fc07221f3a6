/*
 * Shows an editor in a popover hung from an anchor window, and keeps the anchor in step with
 * popovers that close late. performSetup stores what show needs to build a popover; show places
 * the anchor first, since the popover is positioned from its frame. Each showing takes a number,
 * which its close notice carries back to closed.
 */
#include "Vell/UI/Kit/MenuBarEditorPopover.h"

#include "Platform/AppKit/Popover.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Host/Host.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/UI/Kit/WindowPalette.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace vell {

MenuBarEditorPopover::MenuBarEditorPopover() = default;

// Defined here because the header only forward-declares Popover, and unique_ptr needs the complete
// type to delete it.
MenuBarEditorPopover::~MenuBarEditorPopover() = default;

void MenuBarEditorPopover::performSetup(Presentation presentation, Editor editor) {
    requireMainActor();
    // Drops the subscription of an earlier set-up, so that a repeated call does not leave two
    // observers.
    observations_.cancelAll();
    setUp_.emplace(SetUp{std::move(presentation), std::move(editor)});
    observations_.add(setUp_->presentation.host.appearanceChanges().sink([this](std::monostate) {
        if (popover_) takeTheApplicationsAppearance(*popover_);
    }));
}

// The editor draws in the colours of the application's windows for that appearance.
void MenuBarEditorPopover::takeTheApplicationsAppearance(Popover& popover) const {
    Host& host = setUp_->presentation.host;
    popover.setAppearanceName(host.effectiveAppearanceName());
    popover.window()->setPalette(windowPalette(host));
}

void MenuBarEditorPopover::show(const Screen& screen, std::function<void()> closeAction) {
    requireMainActor();
    anchorView_ = anchorWindow_.show(screen);
    screen_ = screen;
    closeAction_ = std::move(closeAction);
    if (setUp_) showPopover(*anchorView_);
}

void MenuBarEditorPopover::showPopover(const PopoverAnchorWindow::ContentView& anchor) {
    if (popover_) popover_->performClose();
    const Presentation& presentation = setUp_->presentation;
    popover_ = std::make_unique<Popover>(presentation.events);
    // Numbers start at 1. If showing 2 replaces showing 1, the late notice for 1 finds 2 held and
    // leaves the anchor up.
    heldShowing_ = ++showings_;
    // The witness is asked before this is touched, as the notice can arrive after the object has
    // been destroyed.
    popover_->didClose = [lifetime = lifetime_.witness(), this, showing = *heldShowing_] {
        if (!lifetime.isOver()) closed(showing);
    };
    takeTheApplicationsAppearance(*popover_);
    // Done looks up closeAction_ when it is pressed, so it runs the action held at that moment.
    popover_->setContentView(setUp_->editor.make([this] {
        if (closeAction_) closeAction_();
    }));
    popover_->setContentSize(setUp_->editor.contentSize());
    popover_->show(appKitToWindowServer(anchor.frame, ScreenGeometry::primaryScreenHeight()));
    presentation.activateApplication();
    popover_->window()->activateWindow();
    popover_->window()->raise();
}

void MenuBarEditorPopover::resize() {
    requireMainActor();
    // A held popover implies a set-up, since show builds one only after checking setUp_.
    if (popover_) popover_->setContentSize(setUp_->editor.contentSize());
}

void MenuBarEditorPopover::close() {
    requireMainActor();
    if (popover_) {
        popover_->performClose();
        // The timer's lambda takes ownership and so keeps the popover alive until a later turn of
        // the event loop; popover_ is null from here on.
        QTimer::singleShot(0, QCoreApplication::instance(), [gone = std::shared_ptr<Popover>(std::move(popover_))] {});
    }
    // With no number held, the pending notice of this close orders the anchor out, unless a new
    // showing begins first.
    heldShowing_.reset();
    screen_.reset();
    closeAction_ = nullptr;
    anchorView_.reset();
}

void MenuBarEditorPopover::closed(std::uint64_t showing) {
    if (!heldShowing_ || *heldShowing_ == showing) anchorWindow_.orderOut();
    if (didClose) didClose();
}

}  // namespace vell
