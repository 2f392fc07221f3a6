/*
 * Supplies the waiting and error helpers that the session tests share.
 */
#include "tests/Platform/XPC/Support/XPCTest.h"

#include "tests/Support/BuildTree.h"

namespace vell::test {

std::filesystem::path outsideProbe() { return fromBuildTree(VELL_PEER_PROBE_OUTSIDE); }

// The counts are minimums, so tests check exact numbers themselves.
bool XPCTest::waitForEndings(const RecordingSession& session, std::size_t count, std::size_t cancellations) {
    return waitUntil(
        [&] { return session.endedRequests() >= count && session.cancellations().size() >= cancellations; });
}

std::optional<XPCError::Code> XPCTest::errorOf(const RecordingSession& session, std::size_t index) {
    const auto& reply = session.reply(index);
    // Both cases carry no error, so `error()` is not asked for.
    if (!reply || reply->hasMessage()) return std::nullopt;
    return reply->error().code();
}

}  // namespace vell::test
