// Built without a team identifier: the clients cannot authenticate a service, so they make no session at all.
#include "Platform/Security/TeamIdentifier.h"
#include "Vell/Items/CorvinConnection.h"
#include "Vell/Items/PellisConnection.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// The base class makes logger before connection takes it, and connection is destroyed before the
// base destructor runs the remaining handlers.
class UnsignedPellisTest : public test::ServiceClientFixture {
protected:
    UnsignedPellisTest() : ServiceClientFixture("Pellis.Connection") {}
    Pellis::Connection connection{logger};
};

TEST_F(UnsignedPellisTest, EveryRequestTriesToMakeASessionAndFailsWithoutTalkingToTheService) {
    // With a team identifier the expectations below would not apply, so the test stops here.
    ASSERT_FALSE(teamIdentifier().has_value());
    const std::vector<WindowInfo> windows(3);
    // The second round shows that a failed attempt is not remembered: the client tries again and
    // logs the same four messages.
    for (int request = 0; request < 2; ++request) {
        // Failure still gives one absent owner for each of the three windows, not an empty list.
        EXPECT_EQ(finish(connection.sourcePIDs(windows)), std::vector<std::optional<ProcessID>>(3));
    }
    const auto attempt = ElementsAre(
        "getOrCreateSession: creating new XPC session for service 'com.dravik.Vell.Pellis'",
        StartsWith("getOrCreateSession: this build has no team identifier"),
        "Failed to get or create XPC session: This build has no team identifier: com.dravik.Vell.Pellis",
        "Source PIDs batch request returned nil");
    const auto all = messages();
    // Two requests of four messages each; the size must hold before the iterators below step over
    // the first four.
    ASSERT_EQ(all.size(), 8u);
    EXPECT_THAT(std::vector(all.begin(), all.begin() + 4), attempt);
    EXPECT_THAT(std::vector(all.begin() + 4, all.end()), attempt);
}

class UnsignedCorvinTest : public test::ServiceClientFixture {
protected:
    UnsignedCorvinTest() : ServiceClientFixture("Corvin.Connection") {}
    Corvin::Connection connection{logger};
};

TEST_F(UnsignedCorvinTest, ACaptureGetsNoSessionAndNoFrames) {
    EXPECT_EQ(finish(connection.capture({1, 2}, 9, 2)), std::vector<Corvin::Frame>{});
    const auto noSession =
        "Failed to get or create capture XPC session: This build has no team identifier: com.dravik.Vell.Corvin";
    // One capture logs the missing session three times, first just before the rejected logging
    // configuration and twice after it. ElementsAre fixes both order and number, so an extra
    // attempt fails the test.
    EXPECT_THAT(errors(), ElementsAre(noSession, "Capture helper rejected logging configuration", noSession, noSession));
}

}  // namespace
}  // namespace vell
