/*
 * Brings the stored menu-bar spacing and padding to 16 plus an offset and, if asked, has the
 * affected applications restarted. applyOffset is the gate: it takes the semaphore's single turn,
 * leaves the work to applyOffsetHoldingTurn and gives the turn back whatever the outcome. The
 * inner coroutine compares, writes both keys, pauses, then hands the current items to the relaunch
 * wave.
 */
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <chrono>
#include <exception>

namespace vell {

namespace {

constexpr Duration kPauseBeforeWave = std::chrono::milliseconds(100);

// The pointer must not be null, since rethrowing a null one is undefined; applyOffset checks it
// first.
std::string descriptionOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

MenuBarItemSpacingManager::MenuBarItemSpacingManager(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

std::int64_t MenuBarItemSpacingManager::storedSpacingValue(std::string_view key) const {
    return dependencies_.systemDefaults.integerValue(key).value_or(kDefaultSpacing);
}

bool MenuBarItemSpacingManager::isSpacingApplied(int offset) const {
    const std::int64_t spacing = storedSpacingValue(kSpacingKey);
    // For offset 4 both keys must read 20; 20 with a padding of 16 gives false.
    if (spacing != kDefaultSpacing + offset) return false;
    return storedSpacingValue(kSelectionPaddingKey) == spacing;
}

Task<SpacingApplyResult> MenuBarItemSpacingManager::applyOffset() {
    // Awaited outside the try block: a wait that throws has taken no turn, so it must not reach
    // the signal below.
    auto waiting = applyOffsetSemaphore_.wait();
    co_await std::move(waiting);
    std::optional<SpacingApplyResult> result;
    // C++ forbids co_await inside a catch handler, so the failure is carried out of it and the
    // signal awaited afterwards.
    std::exception_ptr failure;
    try {
        auto applying = applyOffsetHoldingTurn();
        result = co_await std::move(applying);
    } catch (...) {
        failure = std::current_exception();
    }
    // This must come before the rethrow; a turn kept after a failure would leave later calls
    // waiting.
    auto signalling = applyOffsetSemaphore_.signal();
    co_await std::move(signalling);
    if (failure) {
        log_.debug("applyOffset failed: " + descriptionOf(failure));
        std::rethrow_exception(failure);
    }
    log_.debug(std::string("applyOffset finished: didRelaunch=") + (result->didRelaunch ? "true" : "false") +
               ", recovered=" + std::to_string(result->recovered.size()) +
               ", failed=" + std::to_string(result->failed.size()));
    co_return *result;
}

Task<SpacingApplyResult> MenuBarItemSpacingManager::applyOffsetHoldingTurn() {
    // Copied once because the public member can change while this coroutine is suspended; both
    // keys then get the same value.
    const int applied = offset;
    const std::string target = std::to_string(kDefaultSpacing + applied);
    const std::int64_t spacing = storedSpacingValue(kSpacingKey);
    const std::int64_t padding = storedSpacingValue(kSelectionPaddingKey);
    log_.debug("applyOffset entered: offset=" + std::to_string(applied) + " target=" + target + "/" + target +
               " onDisk=" + std::to_string(spacing) + "/" + std::to_string(padding));
    // Testing both keys lets a later call complete a half-done write, such as 20/16 after the
    // padding write failed.
    if (spacing == kDefaultSpacing + applied && padding == kDefaultSpacing + applied) {
        log_.debug("applyOffset no-op: on-disk already matches target; skipping relaunch");
        co_return SpacingApplyResult{};
    }
    auto writingSpacing = writeSpacingDefault(applied, kSpacingKey);
    co_await std::move(writingSpacing);
    auto writingPadding = writeSpacingDefault(applied, kSelectionPaddingKey);
    co_await std::move(writingPadding);
    // The result equals that of the no-op above, so didRelaunch=false does not tell whether
    // anything was written.
    if (spacingApplyMode == SpacingApplyMode::writeOnly) {
        log_.info("applyOffset writeOnly: wrote spacing=" + target + "/padding=" + target + "; skipping relaunch wave");
        co_return SpacingApplyResult{};
    }
    try {
        auto pausing = sleep(kPauseBeforeWave);
        co_await std::move(pausing);
    } catch (const CancellationError&) {
        // The wave runs all the same: the keys are written and the applications must read them.
    }
    auto reading = dependencies_.items.currentItems(std::nullopt, MenuBarWindowListOption::activeSpace, true);
    std::vector<MenuBarItem> items = co_await std::move(reading);
    auto wave = runRelaunchWave(std::move(items));
    co_return co_await std::move(wave);
}

}  // namespace vell
