/*
 * Posts the work to the main run loop inside a closure that owns it, so nothing of the caller's
 * has to outlive the call.
 */
#include "Vell/App/MainRunLoop.h"

#include "Platform/Concurrency/RunLoop.h"

namespace vell {

void performOnMainRunLoop(std::function<void()> work) {
    RunLoop::main().post([work = std::move(work)] { work(); }, RunLoopMode::defaultMode);
}

}  // namespace vell
