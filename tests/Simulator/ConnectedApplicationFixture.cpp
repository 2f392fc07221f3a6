/*
 * Opens a service session for a process, introduces it with session.hello and files each push
 * under its pid, so that a test can pick them out by kind.
 */
#include "tests/Simulator/ConnectedApplicationFixture.h"

#include <gtest/gtest.h>

namespace vell::sim::test {

SessionId ConnectedApplicationTest::connect(Pid pid, const std::string& bundleIdentifier) {
    const SessionId session = service.openSession([this, pid](nlohmann::json push) { pushes[pid].push_back(push); });
    const Reply hello = service.handle(session, "session.hello",
                                       {{"process", {{"pid", pid}, {"bundleIdentifier", bundleIdentifier}, {"name", bundleIdentifier}}}});
    // A refused hello fails the test without stopping it: the session is returned all the same.
    EXPECT_TRUE(hello.ok()) << hello.message;
    return session;
}

std::vector<nlohmann::json> ConnectedApplicationTest::pushesOf(Pid pid, std::string_view kind) const {
    std::vector<nlohmann::json> found;
    const auto all = pushes.find(pid);
    // A process without pushes gets an empty list.
    if (all == pushes.end()) return found;
    for (const nlohmann::json& push : all->second) {
        if (push.at("push") == kind) found.push_back(push);
    }
    return found;
}

}  // namespace vell::sim::test
