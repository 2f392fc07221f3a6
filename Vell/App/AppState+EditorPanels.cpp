#include "Vell/App/AppState.h"

#include "Platform/AppKit/ColorPanel.h"
#include "Platform/Platform.h"
#include "Vell/App/AppLayoutBarItemSource.h"
#include "Vell/App/AppearanceEditorSources.h"
#include "Vell/MenuBar/MenuBarAppearanceEditorPanelContent.h"
#include "Vell/UI/LayoutBarViewMover.h"
#include "Vell/UI/MenuBarLayoutEditorContentView.h"

#include <memory>

namespace vell {

void AppState::setUpEditorPanels(Platform& platform) {
    if (!menuBarManager_) return;
    const MenuBarEditorPopover::Presentation presentation{platform.events(), platform.host(),
                                                          [this] { activate(std::nullopt); }};
    menuBarManager_->appearanceEditorPanel().performSetup(menuBarAppearanceEditorPanelContent(
        appearanceEditorSources(*this, *menuBarManager_, platform.host(), platform.workspace()), presentation,
        []() -> ColorPanel& { return ColorPanel::shared(); }));

    // The editors' bars share what they read of the application and how their views slide.
    const auto source = std::make_shared<const AppLayoutBarItemSource>(*this, platform.screens(),
                                                                       platform.windowServer(), platform.workspace());
    const auto mover = std::make_shared<AnimatedLayoutBarViewMover>();
    const QSize size = MenuBarLayoutEditorContentView::kPreferredSize;
    menuBarManager_->layoutEditorPanel().performSetup(
        {.presentation = presentation,
         .makeEditor = [this, &platform, source, mover](std::function<void()> onDone) -> QWidget* {
             return new MenuBarLayoutEditorContentView(*source, itemContainerDependencies(platform.host()), *mover,
                                                       std::move(onDone));
         },
         .contentSize = Size{static_cast<double>(size.width()), static_cast<double>(size.height())}});
}

}  // namespace vell
