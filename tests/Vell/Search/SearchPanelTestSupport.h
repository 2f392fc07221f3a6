#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/Search/DisplayNameCache.h"
#include "Vell/Search/SearchPanelHost.h"
#include "Vell/Search/Views/MenuBarSearchPanel.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/UI/Kit/MenuBarItemContainer.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"

#include <QCoreApplication>

#include <map>
#include <string>
#include <vector>

namespace vell::test {

// The application as the search panel sees it: the item cache it is given, the time of a move, the settings the
// list is built by, which sections are enabled, the pictures and icons of items, and a record of what was asked.
class RecordingSearchHost final : public SearchPanelHost {
public:
    RecordingSearchHost(NotificationCenter& notifications, UserDefaults& defaults)
        : advanced(notifications, [] { return noResync(); }, defaults, DiagnosticLogger::shared()),
          appearance(defaults) {}

    std::vector<MenuBarItem> managedItems() const override { return cache_.managedItems(); }
    std::optional<ContinuousInstant> lastMoveOperationTimestamp() const override { return lastMove; }
    Task<void> rehideTemporarilyShownItems() override {
        asked.emplace_back("rehide");
        co_return;
    }
    Task<void> cacheItemsIfNeeded() override {
        asked.emplace_back("cache");
        co_return;
    }
    Task<void> updateImageCache() override {
        asked.emplace_back("images");
        if (imageUpdateTime > Duration::zero()) co_await sleepUnlessCancelled(imageUpdateTime);
    }
    void logImageCacheStatus(const std::string& reason) override { asked.push_back("status: " + reason); }
    void pruneFallbackIcons() override { asked.emplace_back("prune"); }
    void openSettingsWindow() override { asked.emplace_back("settings"); }
    const ItemCache& itemCache() const override { return cache_; }
    Subscription observeItemCache(std::function<void()> observer) const override {
        return cacheChanges_.publisher().sink([observer = std::move(observer)](std::monostate) { observer(); });
    }
    AdvancedSettings& advancedSettings() override { return advanced; }
    std::optional<bool> isSectionEnabled(MenuBarSectionName name) const override {
        const auto found = sectionsEnabled.find(name);
        return found == sectionsEnabled.end() ? std::nullopt : std::optional<bool>(found->second);
    }
    Task<void> activateItem(const MenuBarItem& item, DisplayID displayID) override {
        asked.push_back("activate " + item.tag.title + " on " + std::to_string(displayID));
        if (activationTime > Duration::zero()) co_await sleepUnlessCancelled(activationTime);
    }
    std::optional<CapturedImage> itemImage(const MenuBarItemTag& tag) override {
        const auto found = images.find(tag.title);
        return found == images.end() ? std::nullopt : std::optional<CapturedImage>(found->second);
    }
    ImageRef fallbackIcon(const MenuBarItem& item) override {
        const auto found = icons.find(item.tag.title);
        return found == icons.end() ? ImageRef() : found->second;
    }
    MenuBarItemContainer::Dependencies itemContainerDependencies(Host& system) override {
        return {.configuration = appearance.configuration, .activeSpace = activeSpace, .host = system};
    }

    // A new item cache of the sections' items.
    void manageSections(std::map<MenuBarSectionName, std::vector<MenuBarItem>> sections) {
        cache_.storage = std::move(sections);
        cacheChanges_.send({});
    }
    // The items, all in the visible section.
    void manage(std::vector<MenuBarItem> items) { manageSections({{MenuBarSectionName::visible, std::move(items)}}); }

    std::optional<ContinuousInstant> lastMove;
    // How long the image cache's update takes; a cancellation ends it early.
    Duration imageUpdateTime = Duration::zero();
    // How long an item's activation takes; a cancellation ends it early.
    Duration activationTime = Duration::zero();
    std::vector<std::string> asked;
    AdvancedSettings advanced;
    std::map<MenuBarSectionName, bool> sectionsEnabled;
    // By item title.
    std::map<std::string, CapturedImage> images;
    std::map<std::string, ImageRef> icons;
    MenuBarAppearanceManager appearance;
    Observable<SpaceInfo> activeSpace{SpaceInfo{}};

private:
    static Task<void> noResync() { co_return; }

    ItemCache cache_;
    PassthroughSubject<std::monostate> cacheChanges_;
};

inline MenuBarItem searchPanelTestItem(const std::string& title, WindowID windowID) {
    MenuBarItemFacts facts;
    facts.window.ownerName = "Owner";
    MenuBarItem item{facts};
    item.tag = {MenuBarItemTag::Namespace::string("com.example.app"), title, windowID, 0};
    item.windowID = windowID;
    return item;
}

// The MacBook bound to the process with the window layer showing the panel's window on the window server, the
// standard defaults fresh and the display names forgotten, a panel set up on the recording host.
class SearchPanelFixture : public sim::test::SimulatedMacTest {
protected:
    SearchPanelFixture() { DisplayNameCache::shared().removeAll(); }
    ~SearchPanelFixture() override {
        panel.close();
        settleWindows();
        DisplayNameCache::shared().removeAll();
    }

    // As the application's event loop would: what is due, the windows' events and the widgets let go.
    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
        }
    }
    // A new item cache of items the person has named after their titles.
    void manageNamed(std::map<MenuBarSectionName, std::vector<MenuBarItem>> sections) {
        PlistDictionary names;
        for (const auto& [section, items] : sections) {
            for (const MenuBarItem& item : items) names.insert_or_assign(item.tag.tagIdentifier(), item.tag.title);
        }
        defaults.set("MenuBarItemCustomNames", std::move(names));
        host.manageSections(std::move(sections));
    }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    FreshStandardDefaults standard;
    UserDefaults& defaults = standard.defaults();
    NotificationCenter notifications{loop};
    AppNavigationState navigation{defaults};
    WindowCapture windowCapture{platform.screenCapture()};
    RecordingSearchHost host{notifications, defaults};
    MenuBarSearchPanel panel{navigation, platform, windowCapture};
};

}  // namespace vell::test
