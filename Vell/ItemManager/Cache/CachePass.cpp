/*
 * Admits a cache pass through the pipeline's gate, records the values it will be compared with,
 * and drives its stages until one of them ends it. `cacheItemsRegardless` fills a
 * `CachePassState`, `runCachePass` hands it from stage to stage, and `endPass` settles it
 * whichever stage stopped. Because the object may go away during a suspension, a lifetime witness
 * is asked before members are used again.
 */
#include "Vell/ItemManager/Cache/CachePass.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Shared/Diagnostics/BoolDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/ControlItemLookup.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <chrono>

namespace vell {

namespace {

// Applies to passes that do not set `skipRecentMoveCheck`: with a last move 0.4 s ago the pass is
// skipped, with one 1.2 s ago it goes on.
constexpr Duration kRecentMoveWindow = std::chrono::seconds(1);
constexpr MenuBarWindowListOption kActiveSpaceItems = MenuBarWindowListOption::activeSpace;

std::string enteringLine(const CacheOptions& options, bool hasCurrentItemWindowIDs) {
    return std::string("cacheItemsRegardless: entering (skipRecentMoveCheck=") +
           boolDescription(options.skipRecentMoveCheck) +
           ", hasCurrentItemWindowIDs=" + boolDescription(hasCurrentItemWindowIDs) +
           ", resolveSourcePID=" + boolDescription(options.resolveSourcePID) +
           ", reuseCachedIdentities=" + boolDescription(options.reuseCachedIdentities) +
           ", skipSavedLayoutApply=" + boolDescription(options.skipSavedLayoutApply) +
           ", suppressAutomaticMoves=" + boolDescription(options.suppressAutomaticMoves) +
           ", suppressSavedOrderPersistence=" + boolDescription(options.suppressSavedOrderPersistence) +
           ", bypassSavedLayoutCooldown=" + boolDescription(options.bypassSavedLayoutCooldown) +
           ", forcePersistSavedOrder=" + boolDescription(options.forcePersistSavedOrder) + ")";
}

}  // namespace

// `log_` copies from the member `dependencies_`, since the parameter has been moved from by then;
// this relies on `dependencies_` being declared before `log_`.
CachePass::CachePass(Dependencies dependencies)
    : dependencies_(std::move(dependencies)), log_(dependencies_.log) {
    requireMainActor();
}

CachePass::~CachePass() = default;

Task<void> CachePass::cacheItemsRegardless(std::optional<std::vector<WindowID>> currentItemWindowIDs,
                                           CacheOptions options, std::optional<std::int64_t> waiterToken,
                                           std::shared_ptr<CacheAttempt> attempt) {
    requireMainActor();
    log_.debug(enteringLine(options, currentItemWindowIDs.has_value()));
    // This check and the drag check stand before the gate, so returning here leaves nothing to
    // release. It also leaves `waiterToken` and `attempt` untouched; a background waiter then goes
    // on through the pipeline's watchdog.
    if (!options.skipRecentMoveCheck && hasRecentMoveOperation(kRecentMoveWindow)) {
        log_.debug("Skipping menu bar item cache due to recent item movement");
        co_return;
    }
    if (dependencies_.isDraggingMenuBarItem()) {
        log_.debug("Skipping menu bar item cache: user is cmd-dragging");
        co_return;
    }
    // Taken before the first suspension, because afterwards `lifetime_` itself may be gone along
    // with this object. The check after the await has to come before any use of `log_` or
    // `dependencies_`.
    const Lifetime::Witness lifetime = lifetime_.witness();
    auto entering = dependencies_.pipeline.enterGate();
    const bool entered = co_await std::move(entering);
    if (lifetime.isOver()) co_return;
    if (!entered) {
        log_.debug("cacheItemsRegardless: serial cache operation already in progress, skipping");
        co_return;
    }
    CachePassState pass;
    pass.manager = lifetime;
    pass.currentItemWindowIDs = std::move(currentItemWindowIDs);
    pass.options = options;
    pass.waiterToken = waiterToken;
    pass.attempt = std::move(attempt);
    // Read after the gate answered, so that cycles counted and moves stamped during that wait
    // belong to the time before this pass. With a count of 7 here, `endPass` sees a completed
    // cycle only from 8 on.
    pass.cyclesAtStart = dependencies_.pipeline.completedCacheCycles().get();
    pass.baseline = dependencies_.moves.lastMoveOperationTimestamp().get();
    // Copies rather than references: the memory is shared and may be rewritten while the pass is
    // suspended or by its own stages, yet the pass has to compare with what held when it began.
    pass.previousItemWindowIDs = dependencies_.memory.cachedItemWindowIDs;
    pass.previousControlCenterGenericWindowIDs = dependencies_.memory.cachedControlCenterGenericWindowIDs;
    pass.displayID = dependencies_.reader.bridging().getActiveMenuBarDisplayID();
    try {
        auto running = runCachePass(pass);
        co_await std::move(running);
    } catch (const std::exception& error) {
        // Whatever went wrong, the pass still settles its waiter, its attempt and the gate; the next one retries.
        if (!pass.isManagerGone()) {
            log_.error(std::string("cacheItemsRegardless: pass ended by an error: ") + error.what());
        }
    }
    // Every early return inside `runCachePass` arrives here, as does a caught exception, so a
    // stage can simply return without releasing the gate or resuming the waiter itself.
    if (!pass.isManagerGone()) dependencies_.pipeline.endPass(pass);
}

Task<void> CachePass::runCachePass(CachePassState& pass) {
    log_.debug("cacheItemsRegardless: displayID=" + std::to_string(pass.displayID) + ", previousWindowIDs count=" +
               std::to_string(pass.previousItemWindowIDs.size()));
    auto enumerating = enumerateItems(pass);
    if (!co_await std::move(enumerating)) co_return;
    // Needs the reading complete, since it keeps what belongs to `passWindowIDs` and `items` and
    // drops the rest; running it before `enumerateItems` succeeded would prune against empty
    // lists.
    pruneCaches(pass.passWindowIDs, pass.items);
    if (!dependencies_.pipeline.isSnapshotCurrent("after cache pruning", pass.baseline)) co_return;
    // The relocation stages dereference `pass.controlItems`, so a failed lookup has to end the
    // pass here.
    if (!dependencies_.controlItemLookup.findControlItems(pass)) co_return;
    auto relocating = runRelocationStages(pass);
    const bool goesOn = co_await std::move(relocating);
    if (!goesOn) co_return;
    auto publishing = runPublicationStages(pass);
    co_await std::move(publishing);
}

bool CachePass::isCachePassCancelled(std::string_view message) const {
    requireMainActor();
    if (!isTaskCancelled()) return false;
    log_.debug(std::string(message));
    return true;
}

// The task is kept in `tasks_`, which ties it to this object, because the coroutine holds only a
// plain reference to it.
void CachePass::startFullPass(CacheOptions options) {
    requireMainActor();
    tasks_.add(startTask(RunLoop::main(), fullPass(*this, options)));
}

// Cancellation is tested before `pass` is touched: a task cancelled because its owner went away
// may hold a dangling reference. The pass gets no window list, waiter or attempt, so at its end
// `endPass` has only the gate to release.
Task<void> CachePass::fullPass(CachePass& pass, CacheOptions options) {
    if (isTaskCancelled()) co_return;
    co_await pass.cacheItemsRegardless(std::nullopt, options, std::nullopt, nullptr);
}

// Filters without reordering: a listing of 11, 12, 13 with 12 remembered as a clone gives 11, 13.
// The clones come from the shared memory, so after a layout reset cleared it nothing is filtered
// out until it is filled again.
std::vector<WindowID> CachePass::currentItemWindowIDs() const {
    std::vector<WindowID> windowIDs;
    const auto listed =
        dependencies_.reader.bridging().getMenuBarWindowList(kActiveSpaceItems | MenuBarWindowListOption::itemsOnly);
    for (const WindowID windowID : listed) {
        if (!dependencies_.memory.cachedCloneWindowIDs.contains(windowID)) windowIDs.push_back(windowID);
    }
    return windowIDs;
}

// False when no move has been stamped yet. The bound is inclusive, so a move exactly `duration`
// ago still counts as recent.
bool CachePass::hasRecentMoveOperation(Duration duration) const {
    requireMainActor();
    const auto lastMove = dependencies_.moves.lastMoveOperationTimestamp().get();
    return lastMove && ContinuousClock::now() - *lastMove <= duration;
}


void CachePass::deferSavedOrderDecision() {
    requireMainActor();
    isSavedOrderDecisionPending_ = true;
}

// Clearing the flag lets `runStartupStage` try again. That stage sets it only after an apply that
// dispatched moves, so an attempt that dispatched none leaves it clear and a later pass may retry.
void CachePass::allowEarlySavedLayoutApply() {
    requireMainActor();
    didAttemptEarlySavedLayoutApply_ = false;
}

bool CachePass::didAttemptEarlySavedLayoutApply() const {
    requireMainActor();
    return didAttemptEarlySavedLayoutApply_;
}

}  // namespace vell
