/*
 * Decides which rows and title the bars show and, while they are on screen, tries to fill an empty
 * item cache. appear() subscribes to the cache, the displays and the dividers and starts a
 * preload; a cache that turns empty or stops being empty starts another. The preload runs a job,
 * the cache pass and then the capture, beside the wait for the deadline. Observers get no data:
 * changed() only tells them to read the state again.
 */
#include "Vell/UI/Layout/LayoutBarsSectionModel.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"

#include <fmt/format.h>

namespace vell {

namespace {

// Drops white space at both ends and keeps it inside. For " Studio " the first kept index is 1 and
// the last is 6, so 6 characters are taken from 1; a blank text gives an empty string.
std::string trimmed(const std::string& text) {
    constexpr const char* kWhiteSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

std::size_t itemCount(const ItemCache& cache, MenuBarSectionName section) {
    const auto entry = cache.storage.find(section);
    return entry == cache.storage.end() ? 0 : entry->second.size();
}

}  // namespace

std::optional<std::string> activeDisplayName(std::size_t screenCount, const std::optional<Screen>& activeMenuBarScreen,
                                             const std::optional<Screen>& mainScreen) {
    if (screenCount < 2) return std::nullopt;
    // The main screen stands in only when there is no active one: an active screen with a blank
    // name gives no title rather than the main screen's.
    const std::optional<Screen>& screen = activeMenuBarScreen ? activeMenuBarScreen : mainScreen;
    if (!screen) return std::nullopt;
    std::string name = trimmed(screen->localizedName);
    if (name.empty()) return std::nullopt;
    return name;
}

LayoutBarsSectionModel::LayoutBarsSectionModel(LayoutBarsSectionModelDependencies dependencies)
    : dependencies_(std::move(dependencies)) {
    requireMainActor();
}

LayoutBarsSectionModel::~LayoutBarsSectionModel() = default;

std::vector<MenuBarSectionName> LayoutBarsSectionModel::shownSections() const {
    requireMainActor();
    std::vector<MenuBarSectionName> shown;
    for (const MenuBarSectionName section : kAllMenuBarSectionNames) {
        // No value drops the row for any section, while false drops it only for hidden and
        // always-hidden. With visible false, hidden true and always-hidden none, the result is
        // visible, hidden.
        const std::optional<bool> divider = dependencies_.dividerShows(section);
        if (divider && (section == MenuBarSectionName::visible || *divider)) shown.push_back(section);
    }
    return shown;
}

std::optional<std::string> LayoutBarsSectionModel::activeDisplayTitle() const {
    return activeDisplayName(dependencies_.screenCount(), dependencies_.screenWithActiveMenuBar(),
                             dependencies_.mainScreen());
}

void LayoutBarsSectionModel::appear() {
    requireMainActor();
    // Ends the subscriptions of an earlier appear(), so that calling it twice does not run the
    // callbacks twice.
    whileShown_.cancelAll();
    whileShown_.add(dependencies_.observeItemCache([this] { followItemCache(); }));
    whileShown_.add(dependencies_.observeDisplayChanges([this] { changed(); }));
    whileShown_.add(dependencies_.observeDividers([this] { changed(); }));
    restartPreload();
    // What changed while the section was away shows at once.
    changed();
}

void LayoutBarsSectionModel::disappear() {
    requireMainActor();
    whileShown_.cancelAll();
    preload_.cancel();
    preloadedFor_.reset();
}

void LayoutBarsSectionModel::followItemCache() {
    // Compares emptiness, not counts: going from 0 to 5 items restarts the preload, going from 5
    // to 6 leaves it alone.
    if (preloadedFor_ != hasItems()) restartPreload();
    changed();
}

void LayoutBarsSectionModel::restartPreload() {
    preloadedFor_ = hasItems();
    preload_ = startTask(dependencies_.mainLoop, preloadLayoutCaches(*preloadedFor_), TaskPriority::userInitiated);
}

Task<void> LayoutBarsSectionModel::preloadLayoutCaches(bool hasItems) {
    // A run cancelled before its first turn may have outlived its model: it touches nothing.
    if (isTaskCancelled()) co_return;
    // Clears the mark of an earlier run, even when there are items and the run has nothing else to
    // do.
    setLoadDeadlineReached(false);
    if (hasItems) co_return;
    const bool screenRecording = dependencies_.hasScreenRecording();
    dependencies_.diagLog.debug(
        fmt::format("Preloading menu bar layout caches (hasItems=false, screenRecording={})", screenRecording));
    // The job is this run's child: cancelling the run cancels it, and the run ends only after it.
    TaskHandle<void> job = startTask(dependencies_.mainLoop, preloadJob(screenRecording), TaskPriority::userInitiated);
    // The wait and the handler both refer to the local job, which stays alive because this
    // coroutine does not finish before they do.
    auto waiting = withTaskCancellationHandler(awaitDeadline(job), [&job] { job.cancel(); });
    co_await std::move(waiting);
}

Task<void> LayoutBarsSectionModel::awaitDeadline(const TaskHandle<void>& job) {
    try {
        co_await sleep(kLoadDeadline);
    } catch (const CancellationError&) {
        // Cancelled early: the deadline is skipped below.
    }
    // Asks the cache again after the sleep, as the job or another change may have filled it
    // meanwhile. A cancelled run must not set the mark, since the section may be gone or a newer
    // run may have cleared it.
    if (!isTaskCancelled() && !hasItems()) {
        setLoadDeadlineReached(true);
        const ItemCache& cache = dependencies_.itemCache();
        dependencies_.diagLog.error(fmt::format(
            "Menu bar layout failed to load items after 3s timeout. cacheItems: {}, images: {}, displayID: {}",
            cache.managedItems().size(), dependencies_.imageCount(),
            cache.displayID ? std::to_string(*cache.displayID) : std::string("nil")));
    }
    // Waits past the deadline too: a pass that takes 5 seconds is marked late at 3 and still runs
    // to its end.
    try {
        co_await job.value();
    } catch (const CancellationError&) {
        // A job cancelled inside its capture has ended all the same.
    }
}

Task<void> LayoutBarsSectionModel::preloadJob(bool screenRecording) {
    if (isTaskCancelled()) co_return;
    Task<void> pass = dependencies_.cacheItems();
    co_await std::move(pass);
    if (isTaskCancelled()) co_return;
    logCacheCounts();
    if (!screenRecording) co_return;
    Task<void> capture = dependencies_.updateImages();
    co_await std::move(capture);
    if (isTaskCancelled()) co_return;
    dependencies_.diagLog.debug(fmt::format("Preload: imageCache after update: {} images", dependencies_.imageCount()));
}

void LayoutBarsSectionModel::logCacheCounts() const {
    const ItemCache& cache = dependencies_.itemCache();
    dependencies_.diagLog.debug(fmt::format(
        "Preload: itemCache after cacheItemsRegardless: managedItems={}, visible={}, hidden={}, alwaysHidden={}",
        cache.managedItems().size(), itemCount(cache, MenuBarSectionName::visible),
        itemCount(cache, MenuBarSectionName::hidden), itemCount(cache, MenuBarSectionName::alwaysHidden)));
}

void LayoutBarsSectionModel::setLoadDeadlineReached(bool reached) {
    // Observers hear only of a real change of the mark.
    if (loadDeadlineReached_ == reached) return;
    loadDeadlineReached_ = reached;
    changed();
}

Subscription LayoutBarsSectionModel::observe(std::function<void()> observer) const {
    requireMainActor();
    return changes_.publisher().sink([observer = std::move(observer)](std::monostate) { observer(); });
}

void LayoutBarsSectionModel::changed() { changes_.send({}); }

}  // namespace vell
