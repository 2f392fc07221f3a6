#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Platform.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Items/MenuBarItemFacts.h"
#include "Vell/Windowing/WindowInvisibility.h"
#include "Vell/ZelBar/Views/ZelBarContentView.h"
#include "Vell/ZelBar/ZelBarHost.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// An item of the test's own application namespace, of process `pid`.
inline MenuBarItem zelBarTestItem(const std::string& title, WindowID windowID, ProcessID pid) {
    MenuBarItemFacts facts;
    facts.window.ownerName = "Owner";
    MenuBarItem item{facts};
    item.tag = {MenuBarItemTag::Namespace::string("com.example.app"), title, windowID, 0};
    item.windowID = windowID;
    item.ownerPID = pid;
    return item;
}

// An item cache the test hands out as the item manager would.
class ZelBarTestItemCache final : public ItemCacheSource {
public:
    const ItemCache& currentItemCache() const override { return current; }
    Subscription observeItemCache(std::function<void()>) const override { return {}; }
    bool hasItemsEjectedPastNotch() const override { return false; }
    Task<bool> isAnyItemMenuOpen() override { co_return false; }

    ItemCache current;
};

// The application as the Zel bar sees it: what the bar asks is noted in `asked`, one line a call, and answered
// from the fields; the pictures are clear 24-point squares.
class ZelBarTestHost final : public ZelBarHost {
public:
    DisplayZelBarConfiguration displayZelBarConfiguration(DisplayID) const override { return display; }
    bool isZelBarLocationOnHotkey() const override { return locationOnHotkey; }
    std::vector<MenuBarItem> managedItems() const override { return items.current.managedItems(); }
    bool isMouseInsideEmptyMenuBarSpace(const Screen&) const override { return false; }
    ZelBarContentView::Dependencies zelBarContentDependencies(
        Platform& platform, const Observable<std::optional<MenuBarAverageColorInfo>>& colorInfo,
        MenuBarSectionName section, DisplayID display) override;

    bool prepareImagesForDisplay(DisplayID display, MenuBarSectionName section) override;
    Task<void> rehideTemporarilyShownItems() override;
    Task<void> cacheItemsIfNeeded() override;
    Task<void> recaptureSection(MenuBarSectionName section, DisplayID display) override;

    void hideSection(MenuBarSectionName section) override;
    Task<void> waitUntilZelBarInvisible(Duration timeout) override;
    Task<std::vector<MenuBarItem>> onScreenMenuBarItems(DisplayID display) override;
    bool isWindowOnAnyDisplay(WindowID window) const override;
    Task<void> clickInPlace(MenuBarItem item, std::uint32_t button) override;
    Task<TemporaryShowResult> temporarilyShow(MenuBarItem item, std::uint32_t button, std::optional<DisplayID> display,
                                              bool clickPromptly) override;

    std::vector<std::string> asked;
    DisplayZelBarConfiguration display;
    bool locationOnHotkey = false;
    bool warmCache = true;
    ZelBarTestItemCache items;
    // The bar's window, which the clicks wait for; none: they wait for nothing.
    QWidget* barWindow = nullptr;
    std::function<void(MenuBarSectionName)> onHideSection;
    std::vector<MenuBarItem> onScreen;
    std::vector<WindowID> windowsOnDisplays;
    std::optional<EventError> clickError;
    TemporaryShowResult temporaryShowResult = TemporaryShowResult::movedAndClicked;
    Observable<MenuBarAppearanceConfigurationV2> configuration{MenuBarAppearanceConfigurationV2::defaultConfiguration()};
    Observable<SpaceInfo> activeSpace{SpaceInfo{}};
};

}  // namespace vell::test
