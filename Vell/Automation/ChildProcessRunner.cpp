#include "Vell/Automation/ChildProcessRunner.h"

#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Process/RunningChild.h"
#include "Vell/Diagnostics/UnicodeText.h"

#include <csignal>
#include <thread>

namespace vell {

namespace {

// Collects the child on a thread of its own, which may block as long as the child runs.
Task<ChildProcessResult> collectOnThreadOfItsOwn(std::shared_ptr<RunningChild> child, std::size_t limit) {
    // A named awaiter: GCC 12 mishandles temporaries with non-trivial destructors in a co_await operand.
    auto collecting = withContinuation<ChildProcessResult>([child, limit](Continuation<ChildProcessResult> done) {
        std::thread([child, limit, done] {
            try {
                done.resume(child->collect(limit));
            } catch (...) {
                done.resumeThrowing(std::current_exception());
            }
        }).detach();
    });
    co_return co_await collecting;
}

}  // namespace

Task<ChildProcessResult> runChildProcessInSession(ChildProcessRequest request) {
    const std::shared_ptr<RunningChild> child = RunningChild::start(
        {request.executable, request.arguments, std::move(request.environment), -1, -1, ChildGrouping::newSession});
    Executor* const home = co_await currentExecutor();
    const Duration grace = request.terminationGrace;
    auto collecting = withTaskCancellationHandler(collectOnThreadOfItsOwn(child, request.outputLimit), [child, home, grace] {
        child->signalGroup(SIGTERM);
        home->postAfter(grace, [child] { child->signalGroup(SIGKILL); });
    });
    ChildProcessResult result = co_await std::move(collecting);
    result.standardOutput = replacingInvalidUtf8(result.standardOutput);
    result.standardError = replacingInvalidUtf8(result.standardError);
    co_return result;
}

}  // namespace vell
