#include "Vell/UI/Settings/VersionCopyFeedback.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"

namespace vell {

void VersionCopyFeedback::copied() {
    requireMainActor();
    task_.cancel();
    didCopyVersion_.set(true);
    task_ = startTask(executor_, endAfterDelay());
}

void VersionCopyFeedback::cancel() {
    requireMainActor();
    task_.cancel();
}

// A cancelled wait, by a later copy or the pane's end, leaves everything to whoever cancelled it.
Task<void> VersionCopyFeedback::endAfterDelay() {
    try {
        co_await sleep(kShownFor);
    } catch (const CancellationError&) {
        co_return;
    }
    didCopyVersion_.set(false);
}

}  // namespace vell
