#pragma once

#include "Vell/UI/Layout/LayoutBarItemSource.h"

namespace vell {

class AppState;
class Screens;
class WindowServer;

// The layout bars' view of the running application: the item manager's cache, placement and activation, the
// always-hidden switch and the app-icon choice of the advanced settings, the menu-bar manager's sampled colour
// (none before it is made), the image cache's pictures, the triggers and the screens with their displays. All must
// outlive it. Main thread only.
class AppLayoutBarItemSource final : public LayoutBarItemSource {
public:
    AppLayoutBarItemSource(AppState& appState, Screens& screens, WindowServer& windowServer, Workspace& workspace);

    const ItemCache& itemCache() const override;
    std::optional<std::size_t> newItemsInsertionIndex(MenuBarSectionName section,
                                                      const std::vector<std::string>& identifiers) const override;
    bool isAlwaysHiddenSectionEnabled() const override;
    Subscription observeLayoutChanges(std::function<void()> observer) const override;
    const Observable<std::optional<MenuBarAverageColorInfo>>& averageColorInfo() const override;
    std::vector<Rect> displayBounds() const override;
    std::optional<Screen> menuBarScreen() const override;
    std::optional<CapturedImage> itemImage(const MenuBarItem& item) const override;
    Subscription observeCapturedImage(const MenuBarItemTag& tag,
                                      std::function<void(const std::optional<CapturedImage>&)> observer) const override;
    ImageRef fallbackIcon(const MenuBarItem& item) const override;
    const Observable<bool>& alwaysUseAppIcon() const override;
    bool ownerResponds(ProcessID pid) const override;
    const Observable<std::set<std::string>>& controlledIdentifiers() const override;
    std::optional<MenuBarItemTriggerSummary> placingTrigger(const std::string& tagIdentifier) const override;
    double tooltipDelay() const override;
    Screens& screens() const override;
    Workspace& workspace() const override;
    void activateItem(const MenuBarItem& item) const override;
    std::weak_ptr<LayoutEditorMoveHost> moveHost() const override;

private:
    AppState& appState_;
    Screens& screens_;
    WindowServer& windowServer_;
    Workspace& workspace_;
    // What the bars see before the menu-bar manager is made.
    const Observable<std::optional<MenuBarAverageColorInfo>> noColour_{std::nullopt};
};

}  // namespace vell
