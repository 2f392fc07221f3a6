/*
 * Keeps the bar's state consistent while a move is settling, and frees it again however the move
 * ends. Three members carry this state: isStabilizing_, the generation number and the task handle.
 * completeStabilization closes a move that went well, while endStabilization breaks one off,
 * usually for the watchdog, which then has the revealed sections restored and the cache refreshed.
 * Both first compare generations, so whichever comes second finds nothing left to do.
 */
#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutEditorMoveHost.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

// For single-item moves. The limit of a group passes it from eight members on: 8 * 6 + 1 = 49
// seconds.
constexpr Duration kMoveWatchdogTimeout = std::chrono::seconds(45);

}  // namespace

// Pictures are only updated after a successful cache refresh. The host is locked once and then
// kept alive until both steps are done.
Task<void> LayoutBarPaddingView::refreshEditorCacheAndPictures(std::weak_ptr<LayoutEditorMoveHost> weakState) {
    std::shared_ptr<LayoutEditorMoveHost> appState = weakState.lock();
    if (!appState) co_return;
    if (!co_await appState->layoutEditorItemManager().refreshLayoutEditorCache(kEditorCacheRefreshTimeout, false)) co_return;
    co_await appState->layoutEditorImageCache().forceUpdateCache(everySection(), std::nullopt);
}

std::vector<MenuBarSectionName> LayoutBarPaddingView::everySection() {
    return {kAllMenuBarSectionNames.begin(), kAllMenuBarSectionNames.end()};
}

CacheOptions LayoutBarPaddingView::editorCachePassOptions() {
    CacheOptions options;
    // These passes directly follow moves made by the editor itself, so the check for recent moves
    // is switched off.
    options.skipRecentMoveCheck = true;
    options.resolveSourcePID = true;
    return options;
}

Task<void> LayoutBarPaddingView::quietSleep(double seconds) {
    // The fraction is kept in the conversion: 0.25 becomes 250 milliseconds.
    co_await sleepUnlessCancelled(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
}

// Asks about the task that is running, so it only gives a useful answer when called from the
// move's own task.
bool LayoutBarPaddingView::isStillCurrent(std::int64_t generation) const {
    return isStabilizing_ && stabilizationGeneration_ == generation && !isTaskCancelled();
}

// Only a frozen bar is touched, so that a live one keeps its animation flag.
void LayoutBarPaddingView::unfreezeQuietly(LayoutBarContainer* container) {
    if (!container || container->canSetArrangedViews()) return;
    // Cleared before the bar is thawed, so that the layout which follows does not animate.
    container->shouldAnimateNextLayoutPass = false;
    container->setCanSetArrangedViews(true);
}

void LayoutBarPaddingView::unfreezeBothQuietly(LayoutBarContainer* sourceContainer) {
    unfreezeQuietly(container_);
    if (sourceContainer != container_) unfreezeQuietly(sourceContainer);
}

// Returns whether this call ended the move, which tells the watchdog whether there is anything to
// clean up.
bool LayoutBarPaddingView::endStabilization(std::int64_t generation, LayoutBarContainer* sourceContainer,
                                            bool cancelTask) {
    if (!isStabilizing_ || stabilizationGeneration_ != generation) return false;
    if (cancelTask) {
        // Must come before the detach, which gives up the handle. Raising the generation, say from
        // 7 to 8, also makes isStillCurrent(7) false from here on.
        stabilizationTask_.cancel();
        ++stabilizationGeneration_;
    }
    stabilizationTask_.detach();
    isStabilizing_ = false;
    unfreezeBothQuietly(sourceContainer);
    return true;
}

void LayoutBarPaddingView::recordBadgePlacement() {
    const std::shared_ptr<LayoutEditorMoveHost> appState = source_.moveHost().lock();
    if (!appState) return;
    const auto& views = container_->arrangedViews();
    // A bar without the badge says nothing about where the badge belongs, so the stored placement
    // is left alone.
    if (std::ranges::none_of(views, [](const LayoutBarArrangedWidget* view) { return view->kind().isNewItemsBadge(); })) {
        return;
    }
    std::vector<LayoutBarArrangedView> arranged;
    for (const LayoutBarArrangedWidget* view : views) arranged.push_back(view->arrangedView());
    appState->layoutEditorItemManager().updateNewItemsPlacement(section_, arranged);
}

bool LayoutBarPaddingView::completeStabilization(std::int64_t generation, LayoutBarContainer* sourceContainer) {
    if (!isStabilizing_ || stabilizationGeneration_ != generation) return false;
    isStabilizing_ = false;
    stabilizationTask_.detach();
    // Recorded while the bars are still frozen, since a thawed bar may take on a new arrangement.
    recordBadgePlacement();
    unfreezeBothQuietly(sourceContainer);
    return true;
}

void LayoutBarPaddingView::commitNewItemsPlacement(LayoutBarContainer* sourceContainer) {
    recordBadgePlacement();
    unfreezeContainers(sourceContainer);
}

// Unlike unfreezeQuietly, this leaves the animation flag as it is. The source container may be
// null or the same as this bar's own.
void LayoutBarPaddingView::unfreezeContainers(LayoutBarContainer* sourceContainer) {
    container_->setCanSetArrangedViews(true);
    if (sourceContainer && sourceContainer != container_) sourceContainer->setCanSetArrangedViews(true);
}

void LayoutBarPaddingView::restoreRevealedSections(const RevealedSections& sections, LayoutEditorMoveHost& appState) {
    MenuBarManager* menuBar = appState.layoutEditorMenuBarManager();
    if (!menuBar) return;
    for (const MenuBarSectionName name : sections) {
        if (MenuBarSection* section = menuBar->section(name)) section->applyDesiredState();
    }
}

Task<void> LayoutBarPaddingView::cleanUpAfterStabilizationTimeout(RevealedSections sections,
                                                                  std::weak_ptr<LayoutEditorMoveHost> appState) {
    if (!sections.empty()) {
        // The host is locked for this statement only, so the pause below does not keep it alive.
        if (std::shared_ptr<LayoutEditorMoveHost> state = appState.lock()) restoreRevealedSections(sections, *state);
        // Gives the restored sections time to settle before the cache is read. With no revealed
        // sections, the refresh starts at once.
        co_await quietSleep(kRevealRestorePause);
    }
    startTask(RunLoop::main(), refreshEditorCacheAndPictures(std::move(appState))).detach();
}

TaskHandle<void> LayoutBarPaddingView::startMoveWatchdog(const EditorMove& move) {
    // The watchdog holds the view, the container and the host weakly, so a long timeout does not
    // prolong their lives.
    return startTask(RunLoop::main(), moveWatchdog(this, move.sourceContainer, move.appState, move.generation,
                                                   move.revealed, kMoveWatchdogTimeout));
}

// Once it has fired, its clean-up runs in a task of its own: the move it ended cancels this watchdog on its way
// out, which must not cut the clean-up's pause short.
Task<void> LayoutBarPaddingView::moveWatchdog(QPointer<LayoutBarPaddingView> view,
                                              QPointer<LayoutBarContainer> sourceContainer,
                                              std::weak_ptr<LayoutEditorMoveHost> appState, std::int64_t generation,
                                              RevealedSections revealed, Duration timeout) {
    co_await sleepUnlessCancelled(timeout);
    // A cancelled wait also ends up here, so cancellation has to be told apart from a real
    // timeout.
    if (!view || isTaskCancelled()) co_return;
    // If the watchdog of generation 4 wakes while generation 5 is running, this returns false and
    // the newer move is left alone.
    if (!view->endStabilization(generation, sourceContainer.data(), true)) co_return;
    if (appState.expired()) co_return;
    startTask(RunLoop::main(), cleanUpAfterStabilizationTimeout(std::move(revealed), std::move(appState))).detach();
}

}  // namespace vell
