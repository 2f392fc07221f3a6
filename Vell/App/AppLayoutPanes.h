#pragma once

#include "Platform/Concurrency/TaskSet.h"
#include "Vell/UI/Kit/MenuBarEditorPopover.h"
#include "Vell/UI/Layout/LayoutBarsSection.h"
#include "Vell/UI/Layout/LayoutResetControls.h"

#include <memory>

class QWidget;

namespace vell {

class AppLayoutBarItemSource;
class AppState;
class Host;
class LayoutBarViewMover;
class MenuBarLayoutEditorPanel;
class MenuBarManager;
class MenuBarSpacerManager;
class Screens;
class WindowServer;
class Workspace;

// The Layout pane and the layout sections as the application makes them, for the settings window and for the
// layout editor's popover, which shows the same pane: their bars share what they read of the application and how
// their views slide, and a layout reset started from a section goes on after the section is gone. What it is made
// with must outlive it. Main thread only.
class AppLayoutPanes {
public:
    AppLayoutPanes(AppState& appState, WindowServer& windowServer, Workspace& workspace, Host& host, Screens& screens);
    ~AppLayoutPanes();
    AppLayoutPanes(const AppLayoutPanes&) = delete;
    AppLayoutPanes& operator=(const AppLayoutPanes&) = delete;

    // The pane edits the spacers and follows the system's hiding of the menu bar, which the menu-bar manager reads.
    QWidget* makeLayoutPane(MenuBarManager& menuBar, MenuBarSpacerManager& spacers);
    LayoutBarsSectionDependencies layoutBarsDependencies();
    LayoutResetControlsDependencies layoutResetDependencies();
    LayoutResetControlsInputs layoutResetInputs();

    // Gives the layout editor's popover the pane to show below its title; the popover keeps `panes` for as long as
    // it can show one.
    static void setUpLayoutEditor(std::shared_ptr<AppLayoutPanes> panes, MenuBarLayoutEditorPanel& panel,
                                  MenuBarManager& menuBar, MenuBarSpacerManager& spacers,
                                  MenuBarEditorPopover::Presentation presentation);

private:
    AppState& appState_;
    Workspace& workspace_;
    Host& host_;
    Screens& screens_;
    std::unique_ptr<const AppLayoutBarItemSource> layoutBarSource_;
    std::unique_ptr<LayoutBarViewMover> layoutBarMover_;
    TaskSet layoutResets_;
};

}  // namespace vell
