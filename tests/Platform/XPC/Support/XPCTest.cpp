#include "tests/Platform/XPC/Support/XPCTest.h"

#include <poll.h>

namespace vell::test {

XPCTest::~XPCTest() {
    // Lets the plumbing finish with the sessions the test has dropped before the next test's clock starts.
    time.runUntilIdle();
}

bool XPCTest::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    loop.runOnce(false);
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd work{loop.pollDescriptor(), POLLIN, 0};
        ::poll(&work, 1, static_cast<int>(left.count()));
        loop.runOnce(false);
    }
    return true;
}

bool XPCTest::waitForEndings(const RecordingSession& session, std::size_t count, std::size_t cancellations) {
    return waitUntil(
        [&] { return session.endedRequests() >= count && session.cancellations().size() >= cancellations; });
}

std::optional<XPCError::Code> XPCTest::errorOf(const RecordingSession& session, std::size_t index) {
    const auto& reply = session.reply(index);
    if (!reply || reply->hasMessage()) return std::nullopt;
    return reply->error().code();
}

}  // namespace vell::test
