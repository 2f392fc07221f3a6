/*
 * Runs three of the owner's steps at once and leaves the fourth to a task; all four must be set,
 * as calling an empty std::function throws.
 */
#include "Vell/ZelBar/ZelBarPermissionsCheck.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"

namespace vell {

namespace {

// Taken by value, so that the coroutine's frame keeps the callable alive after run() has returned.
Task<void> openWindowLater(std::function<void()> open) {
    open();
    co_return;
}

}  // namespace

void ZelBarPermissionsCheck::run() const {
    requireMainActor();
    hideSection();
    selectAdvancedPane();
    activateWithRegularPolicy();
    startTask(RunLoop::main(), openWindowLater(openSettingsWindow)).detach();
}

}  // namespace vell
