#pragma once

#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/ItemManager/ReportLog.h"
#include "tests/Vell/ItemManager/SettlingStandInManager.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// A profile manager with an active profile that takes or refuses section updates, and keeps the flag of each
// re-apply.
class SectionOrderProfileManager : public ProfileManager {
public:
    void activate() { activeProfileID.set(UUID::parse("8F1C2A34-5B6D-4E7F-8091-A2B3C4D5E6F7")); }
    bool updateActiveProfileSectionOrder(const std::string& sectionKey,
                                         const std::vector<std::string>& identifiers) override {
        updates.emplace_back(sectionKey, identifiers);
        return acceptsUpdates;
    }
    void reapplyActiveProfile(bool afterSectionSort) override { reapplied.push_back(afterSectionSort); }

    bool acceptsUpdates = true;
    std::vector<std::pair<std::string, std::vector<std::string>>> updates;
    std::vector<bool> reapplied;
};

// An item manager that keeps the arguments of every layout apply it is asked for, then applies as usual, or runs
// `standIn` instead when it is given.
class LayoutApplyRecordingItemManager : public SettlingStandInManager {
public:
    using SettlingStandInManager::SettlingStandInManager;
    struct Apply {
        ProfileLayoutSpec layout;
        ApplySource source = ApplySource::profile;
        bool isAutomatic = false;
        bool skipsStartupSettlingWait = false;
        bool enforcesConcealedSectionOrder = false;
        std::function<bool()> isStillCurrent;
    };
    Task<void> applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                  bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                  std::function<bool()> isStillCurrent) override {
        applies.push_back(
            {layout, source, isAutomatic, skipsStartupSettlingWait, enforcesConcealedSectionOrder, isStillCurrent});
        if (standIn) return standingIn(standIn);
        return MenuBarItemManager::applyProfileLayout(std::move(layout), source, isAutomatic,
                                                      skipsStartupSettlingWait, enforcesConcealedSectionOrder,
                                                      std::move(isStillCurrent));
    }

    std::vector<Apply> applies;
    std::function<void()> standIn;

private:
    static Task<void> standingIn(std::function<void()> act) {
        act();
        co_return;
    }
};

// An item manager with what surrounds it in the application on a simulated Mac, given its collaborators as the
// set-up gives them, with the item manager's log lines kept.
class ItemManagerAppTest : public ItemModelTest {
protected:
    ItemManagerAppTest() { manager.useCollaborators(managers->sharedCollaborators()); }
    // The item manager's tasks end on the loop once it is gone, follow-up passes once their delay is up.
    ~ItemManagerAppTest() override {
        managers.reset();
        time.advance(std::chrono::seconds(1));
        settle();
    }

    void setCache(std::vector<MenuBarItem> visible, std::vector<MenuBarItem> hidden,
                  std::vector<MenuBarItem> alwaysHidden = {}) {
        ItemCache cache;
        cache.displayID = 1;
        cache.storage[MenuBarSectionName::visible] = std::move(visible);
        cache.storage[MenuBarSectionName::hidden] = std::move(hidden);
        cache.storage[MenuBarSectionName::alwaysHidden] = std::move(alwaysHidden);
        manager.itemCache.set(std::move(cache));
    }
    // Puts the application's own icon, and no dividers, in the menu bar: a pass then reads it without asking the
    // item service, finds no dividers and publishes nothing, and never meets an empty reading, which it would
    // retry after a pause.
    void showOwnIconOnly() { addItem(vellPid(), "Vell.ControlItem.Visible"); }
    std::optional<SectionOrder> storedOrder() const {
        const auto value = defaults.value("MenuBarItemManager.savedSectionOrder");
        return value ? LayoutStoreValues::dictionaryOfStringArrays(*value) : std::nullopt;
    }

    CategoryLogLines logLines{"MenuBarItemManager"};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    SectionOrderProfileManager* profiles = nullptr;
    ReportLog reportLog;
    std::unique_ptr<ItemManagerAssembly> managers = [this] {
        auto profileManager = std::make_unique<SectionOrderProfileManager>();
        profiles = profileManager.get();
        return std::make_unique<ItemManagerAssembly>(ItemManagerAssembly::Parts{
            .platform = platform,
            .reader = reader,
            .notifications = notifications,
            .defaults = defaults,
            .systemDefaults = systemDefaults,
            .log = reportLog.log(),
            .makeItemManager =
                [](MenuBarItemManager::Dependencies dependencies) -> std::unique_ptr<MenuBarItemManager> {
                return std::make_unique<LayoutApplyRecordingItemManager>(std::move(dependencies));
            },
            .profileManager = std::move(profileManager),
        });
    }();
    MenuBarItemManager& manager = managers->itemManager();
    // The layout applies the item manager was asked for, in order.
    std::vector<LayoutApplyRecordingItemManager::Apply>& layoutApplies =
        static_cast<LayoutApplyRecordingItemManager&>(manager).applies;
    // Whether a settling period is in force as the passes and the collaborators see it; none: as it is.
    std::optional<bool>& settlingStandIn = static_cast<LayoutApplyRecordingItemManager&>(manager).settling;
};

// An item of application `bundle` titled `title`, with a source process unless told otherwise.
inline MenuBarItem appItem(const std::string& bundle, std::string title = "Item",
                           std::optional<ProcessID> source = 42, std::int64_t instanceIndex = 0) {
    return itemWithTag({MenuBarItemTag::Namespace::string(bundle), std::move(title), 7, instanceIndex}, source);
}

}  // namespace vell::test
