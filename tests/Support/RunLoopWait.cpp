/*
 * Alternates passes of the loop with short polls of its descriptor until the condition holds or
 * time runs out.
 */
#include "tests/Support/RunLoopWait.h"

#include <poll.h>

#include <algorithm>

namespace vell::test {

namespace {

constexpr std::chrono::milliseconds kLookAgain{5};

}  // namespace

bool runUntil(RunLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // One pass comes before the first check, even with a bound of zero.
    loop.runOnce(false);
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Cut to whole milliseconds, 0.6 ms left counts as none.
        if (left.count() <= 0) return false;
        pollfd work{loop.pollDescriptor(), POLLIN, 0};
        ::poll(&work, 1, static_cast<int>(std::min(left, kLookAgain).count()));
        loop.runOnce(false);
    }
    return true;
}

}  // namespace vell::test
