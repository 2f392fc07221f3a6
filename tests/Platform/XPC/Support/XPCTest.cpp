#include "tests/Platform/XPC/Support/XPCTest.h"

namespace vell::test {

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
