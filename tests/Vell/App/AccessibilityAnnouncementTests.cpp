/*
 * Posts two announcements and compares what the simulated Mac recorded for the application, in
 * order, with the expected dictionaries.
 */
#include "Platform/Accessibility/Accessibility.h"
#include "Vell/App/AccessibilityAnnouncement.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using AccessibilityAnnouncementTest = sim::test::SimulatedMacTest;

TEST_F(AccessibilityAnnouncementTest, AnAnnouncementIsPostedOfTheApplicationWithItsTextAtMediumPriority) {
    postAccessibilityAnnouncement(platform.accessibility(), "Control Center was reset.");
    // An empty text is posted like any other, not dropped.
    postAccessibilityAnnouncement(platform.accessibility(), "");
    using Posted = sim::ApplicationAccessibilityNotification;
    // Medium priority travels as the number 50. ElementsAre also fails on a third notification, so
    // each call must post exactly one.
    const nlohmann::json first = {{"AXAnnouncementKey", "Control Center was reset."}, {"AXPriorityKey", 50}};
    const nlohmann::json second = {{"AXAnnouncementKey", ""}, {"AXPriorityKey", 50}};
    EXPECT_THAT(world.applicationAccessibilityNotifications(),
                ::testing::ElementsAre(Posted{vellPid(), "AXAnnouncementRequested", {{"dictionary", first}}},
                                       Posted{vellPid(), "AXAnnouncementRequested", {{"dictionary", second}}}));
}

}  // namespace
}  // namespace vell
