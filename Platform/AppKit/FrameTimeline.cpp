/*
 * Drives the frame callback from one main-loop task, which setRunning starts and cancels.
 */
#include "Platform/AppKit/FrameTimeline.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Sleep.h"

namespace vell {

void FrameTimeline::setRunning(bool running) {
    requireMainActor();
    if (running == isRunning_) return;
    isRunning_ = running;
    running_.cancel();
    running_ = running ? startTask(RunLoop::main(), frames()) : TaskHandle<void>{};
}

Task<void> FrameTimeline::frames() {
    for (;;) {
        try {
            co_await sleep(kFrameInterval);
        } catch (const CancellationError&) {
            co_return;
        }
        // The next sleep starts only after this returns, so a slow callback delays the next frame
        // and calls never overlap.
        onFrame_(ContinuousClock::now());
    }
}

}  // namespace vell
