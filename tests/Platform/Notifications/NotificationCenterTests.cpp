/*
 * Checks that posted notifications reach subscribers by name, through the run loop and not inside
 * post. The fixture's sink appends to heard; tests post and then let virtual time run until the
 * loop is idle.
 */
#include "Platform/Notifications/NotificationCenter.h"

#include "Platform/Concurrency/RunLoop.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <thread>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NotificationCenterTest : public test::VirtualTimeFixture {
protected:
    // Members end in reverse order, so the subscription goes before the vector its callback writes
    // to and before the centre.
    NotificationCenter center{loop};
    std::vector<Notification> heard;
    Subscription listening =
        center.notifications("com.example.changed").sink([this](const Notification& posted) { heard.push_back(posted); });
};

TEST_F(NotificationCenterTest, DeliversPostsOfTheNameOnTheLoopInOrder) {
    center.post("com.example.changed", {{"key", std::string("a")}});
    center.post("com.example.other");
    center.post("com.example.changed", {{"key", std::string("b")}});
    EXPECT_THAT(heard, IsEmpty()) << "delivered as a job of the loop, not inside post";
    time.runUntilIdle();
    EXPECT_THAT(heard, ElementsAre(Notification{"com.example.changed", {{"key", std::string("a")}}},
                                   Notification{"com.example.changed", {{"key", std::string("b")}}}));
}

TEST_F(NotificationCenterTest, PostsFromAnotherThreadArriveOnTheLoop) {
    std::thread poster([this] {
        for (int index = 0; index < 100; ++index) center.post("com.example.changed", {{"index", index}});
    });
    // Joining first puts all the posts in the queue before the loop runs, so the poster and the
    // callback never overlap.
    poster.join();
    time.runUntilIdle();
    ASSERT_EQ(heard.size(), 100u);
    EXPECT_EQ(heard.back().userInfo.at("index"), PlistValue(99));
}

TEST_F(NotificationCenterTest, DropsPostsStillOnTheirWayWhenTheCentreGoesAway) {
    {
        NotificationCenter shortLived{loop};
        const Subscription subscription =
            shortLived.notifications("x").sink([this](const Notification& posted) { heard.push_back(posted); });
        // The queued job outlives both the subscription and the centre, which end in that order at
        // the closing brace, so it must reach neither when the loop runs it.
        shortLived.post("x");
    }
    time.runUntilIdle();
    EXPECT_THAT(heard, IsEmpty());
}

}  // namespace
}  // namespace vell
