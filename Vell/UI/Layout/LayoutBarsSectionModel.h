#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Screens/Screen.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vell {

// What the layout bars section reads and asks of the application, all of which outlives it.
struct LayoutBarsSectionModelDependencies {
    // The item manager's cache, a call after each change of it, and whether the section dividers are missing.
    std::function<const ItemCache&()> itemCache;
    std::function<Subscription(std::function<void()>)> observeItemCache;
    std::function<bool()> areControlItemsMissing;
    // Whether the section's divider shows in the menu bar; none when the menu bar has no such section. A call after
    // each change of whether a divider shows.
    std::function<std::optional<bool>(MenuBarSectionName)> dividerShows;
    std::function<Subscription(std::function<void()>)> observeDividers;
    std::function<void(MenuBarSectionName)> sortSection;
    // One cache pass run even right after a move, resolving the items' owners; one capture of the three sections'
    // images without the usual checks; the number of images held.
    std::function<Task<void>()> cacheItems;
    std::function<Task<void>()> updateImages;
    std::function<std::size_t()> imageCount;
    // Screen recording, by the cached answer.
    std::function<bool()> hasScreenRecording;
    // The connected screens, the one showing the active menu bar and the main one.
    std::function<std::size_t()> screenCount;
    std::function<std::optional<Screen>()> screenWithActiveMenuBar;
    std::function<std::optional<Screen>()> mainScreen;
    // A call after each change of the screens' parameters and each activation of an application.
    std::function<Subscription(std::function<void()>)> observeDisplayChanges;
    DiagLog diagLog;
    Executor& mainLoop;
};

// The title over the bars: the name of the active menu bar's screen (else the main screen's), trimmed, with two
// screens or more; none with one screen, without such a screen, or for a blank name.
std::optional<std::string> activeDisplayName(std::size_t screenCount, const std::optional<Screen>& activeMenuBarScreen,
                                             const std::optional<Screen>& mainScreen);

// The layout bars section's state: which rows show, following the dividers, the title naming the active display,
// and whether the bars wait for items. While the section shows, a preload runs for each value of "the cache has
// items": with none it asks for one cache pass (and, with screen recording, one capture of the images) beside a
// 3-second wait, and marks the deadline when the cache is still empty then; a change of that value or the section
// going cancels it. Main thread only.
class LayoutBarsSectionModel {
public:
    // How long the bars wait for items before they say why there are none.
    static constexpr Duration kLoadDeadline = std::chrono::seconds(3);

    explicit LayoutBarsSectionModel(LayoutBarsSectionModelDependencies dependencies);
    ~LayoutBarsSectionModel();
    LayoutBarsSectionModel(const LayoutBarsSectionModel&) = delete;
    LayoutBarsSectionModel& operator=(const LayoutBarsSectionModel&) = delete;

    bool hasItems() const { return !dependencies_.itemCache().managedItems().empty(); }
    bool loadDeadlineReached() const { return loadDeadlineReached_; }
    bool areControlItemsMissing() const { return dependencies_.areControlItemsMissing(); }
    // Visible, hidden and always-hidden in that order: the visible row whenever the menu bar has that section, the
    // others only while their divider shows.
    std::vector<MenuBarSectionName> shownSections() const;
    std::optional<std::string> activeDisplayTitle() const;
    // "Sort A→Z" of a row.
    void sortSection(MenuBarSectionName section) const { dependencies_.sortSection(section); }

    // The section came on screen or left it.
    void appear();
    void disappear();

    // Calls `observer` after every change of what the section shows, until the subscription ends.
    Subscription observe(std::function<void()> observer) const;

private:
    void followItemCache();
    void restartPreload();
    Task<void> preloadLayoutCaches(bool hasItems);
    Task<void> awaitDeadline(const TaskHandle<void>& job);
    Task<void> preloadJob(bool screenRecording);
    void logCacheCounts() const;
    void setLoadDeadlineReached(bool reached);
    void changed();

    const LayoutBarsSectionModelDependencies dependencies_;
    bool loadDeadlineReached_ = false;
    std::optional<bool> preloadedFor_;
    PassthroughSubject<std::monostate> changes_;
    SubscriptionSet whileShown_;
    TaskHandle<void> preload_;
};

}  // namespace vell
