/*
 * Runs the display queries of `bridging` against a simulated window server with two displays, the
 * built-in one as main and an external one. A test arranges the world, injects a fault with arm()
 * or sets the replies with script(), then checks three things: the result, the server calls made
 * and the lines logged. calls() and logged() are read step by step, and each reading covers only
 * what happened since the one before, so the order of the checks matters.
 */
#include "tests/Shared/WindowServer/WindowServerFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BridgingDisplayTest : public WindowServerFixture {
protected:
    // Attached while the members are initialized, after the base fixture has built `world`, so
    // every test starts with two displays.
    DisplayID external = world.attachDisplay(plainDisplay());

    // Dereferences both the display and the parsed UUID, so it is only for attached displays whose
    // UUID text is well formed.
    UUID uuidOf(DisplayID display) const { return *UUID::parse(world.display(display)->uuid); }
    static sim::Reply text(const std::string& value) { return sim::Reply::success(value); }
};

TEST_F(BridgingDisplayTest, ListsTheActiveDisplaysMainFirst) {
    EXPECT_EQ(bridging.getActiveDisplayCount(), 2u);
    EXPECT_THAT(bridging.getActiveDisplayList(), ElementsAre(builtIn, external));
    // One call comes from getActiveDisplayCount() and two from getActiveDisplayList(), which
    // counts before it lists.
    EXPECT_THAT(calls(), ElementsAre("activeDisplays", "activeDisplays", "activeDisplays"))
        << "the list asks for the count first";
    EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BridgingDisplayTest, ADisplayUnpluggedBetweenCountAndListIsLeftOutNotListedAsDisplayZero) {
    // The display disappears after it has been counted. The count says 2 but the list fills only
    // one entry, so the result has to be cut to what was really returned or a zero ID would remain
    // at the end.
    arm("activeDisplays", sim::FaultKind::unplugDisplay, external);
    EXPECT_THAT(bridging.getActiveDisplayList(), ElementsAre(builtIn));
    EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BridgingDisplayTest, AFailedCountOrListGivesNoDisplays) {
    // An armed fault hits a single call, which is why it is armed again for the next query.
    arm("activeDisplays", sim::FaultKind::errorCode);
    EXPECT_EQ(bridging.getActiveDisplayCount(), std::nullopt);
    EXPECT_THAT(logged(), ElementsAre(std::string("[ERROR] CGGetActiveDisplayList failed with error ") + kInjectedErrorText));

    arm("activeDisplays", sim::FaultKind::errorCode);
    EXPECT_THAT(bridging.getActiveDisplayList(), IsEmpty());
    // One call belongs to each of the two queries above; the second query gave up after its failed
    // count.
    EXPECT_THAT(calls(), ElementsAre("activeDisplays", "activeDisplays")) << "no list call without a count";
    EXPECT_THAT(logged(), ElementsAre(std::string("[ERROR] CGGetActiveDisplayList failed with error ") + kInjectedErrorText))
        << "one message, not a second for the list";

    // The empty first entry leaves the count to the simulated world, so the failure reaches only
    // the second call, the list.
    script("activeDisplays", {std::nullopt, sim::Reply::failure(kInjectedError)});
    EXPECT_THAT(bridging.getActiveDisplayList(), IsEmpty());
    EXPECT_THAT(logged(), ElementsAre(std::string("[ERROR] CGGetActiveDisplayList failed with error ") + kInjectedErrorText))
        << "the list call fails with the count's message";
}

TEST_F(BridgingDisplayTest, DisplayUUIDs) {
    EXPECT_EQ(bridging.getDisplayUUID(external), uuidOf(external));
    EXPECT_THAT(logged(), IsEmpty());

    // An unknown display, a missing value and a text that does not parse all end the same way: no
    // UUID and the same line, naming the display that was asked about.
    EXPECT_EQ(bridging.getDisplayUUID(99), std::nullopt);
    arm("displayUUID", sim::FaultKind::missingValue);
    EXPECT_EQ(bridging.getDisplayUUID(builtIn), std::nullopt);
    script("displayUUID", {text("not a UUID")});
    EXPECT_EQ(bridging.getDisplayUUID(builtIn), std::nullopt);
    EXPECT_THAT(logged(), ElementsAre("[ERROR] CGDisplayCreateUUIDFromDisplayID returned nil for display 99",
                                      "[ERROR] CGDisplayCreateUUIDFromDisplayID returned nil for display " + std::to_string(builtIn),
                                      "[ERROR] CGDisplayCreateUUIDFromDisplayID returned nil for display " + std::to_string(builtIn)));
}

TEST_F(BridgingDisplayTest, TheActiveMenuBarDisplayIsFoundByItsUUID) {
    world.setActiveMenuBarDisplay(external);
    EXPECT_EQ(bridging.getActiveMenuBarDisplayID(), external);
    // The identifier is read first, then the displays are counted and listed, and then UUIDs are
    // asked for in list order until one matches. The external display is second, hence two UUID
    // calls.
    EXPECT_THAT(calls(), ElementsAre("activeMenuBarDisplayIdentifier", "activeDisplays", "activeDisplays", "displayUUID",
                                     "displayUUID"));

    std::string lowerCase = world.display(external)->uuid;
    // Taking each character as unsigned char matters, because std::tolower is undefined for
    // negative values other than EOF.
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(), [](unsigned char c) { return std::tolower(c); });
    script("activeMenuBarDisplayIdentifier", {text(lowerCase)});
    EXPECT_EQ(bridging.getActiveMenuBarDisplayID(), external) << "UUIDs compare as UUIDs, not as texts";
}

TEST_F(BridgingDisplayTest, ADisplayWithoutUUIDIsSkippedOnTheWayToTheActiveOne) {
    world.setActiveMenuBarDisplay(external);
    // The fault hits the first UUID call, which is for the built-in display. The search has to log
    // that and go on to the external one.
    arm("displayUUID", sim::FaultKind::missingValue);
    EXPECT_EQ(bridging.getActiveMenuBarDisplayID(), external);
    EXPECT_THAT(logged(), ElementsAre("[ERROR] CGDisplayCreateUUIDFromDisplayID returned nil for display " +
                                      std::to_string(builtIn)));
}

TEST_F(BridgingDisplayTest, TheMainDisplayStandsInWhenTheActiveMenuBarDisplayCannotBeTold) {
    // With the external display active, getting the built-in one can only come from the fallback
    // and not from a match.
    world.setActiveMenuBarDisplay(external);
    const std::optional<sim::Reply> answers[] = {
        sim::Reply::success(nullptr),                               // no identifier
        text("Built-in Retina Display"),                            // not a UUID
        text("00000000-0000-0000-0000-000000000001"),               // a display that is no longer active
        sim::Reply::failure(kInjectedError),                        // the call fails
    };
    for (const auto& answer : answers) {
        script("activeMenuBarDisplayIdentifier", {answer});
        EXPECT_EQ(bridging.getActiveMenuBarDisplayID(), builtIn) << answer->result.dump();
    }
    // None of the four answers logs anything, not even the failed call: falling back to the main
    // display is treated as an ordinary outcome.
    EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BridgingDisplayTest, AWindowIsOnADisplayWhenOnScreenAndInsideOne) {
    const WindowID inside = world.openWindow(app, "Inside", makeRect(1600, 100, 200, 100));
    const WindowID beyond = world.openWindow(app, "Beyond", makeRect(5000, 5000, 200, 100));
    const WindowID touching = world.openWindow(app, "Touching", makeRect(1512 + 1000, 0, 50, 50));
    EXPECT_TRUE(bridging.isWindowOnAnyDisplay(inside));
    // The window must be in the on-screen list before its frame is read, and the displays are
    // looked up last. Bounds are read for both displays because the window lies on the second.
    EXPECT_THAT(calls(), ElementsAre("onScreenWindowCount", "onScreenWindowList", "screenRectForWindow " + std::to_string(inside),
                                     "activeDisplays", "activeDisplays", "displayBounds", "displayBounds"));
    EXPECT_FALSE(bridging.isWindowOnAnyDisplay(beyond));
    EXPECT_FALSE(bridging.isWindowOnAnyDisplay(touching)) << "touching an edge is not intersecting";

    world.setLength(right, 10000);  // pushes `left` off the screen
    EXPECT_FALSE(bridging.isWindowOnAnyDisplay(windowNumberOf(left)));
    // For a window that is not on screen the query stops at the list, so its frame is never
    // requested.
    EXPECT_THAT(calls(), ::testing::Not(::testing::Contains("screenRectForWindow " + std::to_string(windowNumberOf(left)))));
    EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BridgingDisplayTest, AWindowWhoseFrameOrListCannotBeReadIsOnNoDisplay) {
    // Each step of the query fails in turn: the window's frame, the on-screen count, then the
    // display list. A failure anywhere gives false and exactly one line, naming the call that
    // failed.
    arm("screenRectForWindow", sim::FaultKind::errorCode);
    EXPECT_FALSE(bridging.isWindowOnAnyDisplay(windowNumberOf(right)));
    EXPECT_THAT(logged(), ElementsAre(std::string("[ERROR] cgsGetScreenRectForWindow failed with error ") + kInjectedErrorText));

    arm("onScreenWindowCount", sim::FaultKind::errorCode);
    EXPECT_FALSE(bridging.isWindowOnAnyDisplay(windowNumberOf(right)));
    EXPECT_THAT(logged(), ElementsAre(std::string("[ERROR] cgsGetOnScreenWindowCount failed with error ") + kInjectedErrorText));

    arm("activeDisplays", sim::FaultKind::errorCode);
    EXPECT_FALSE(bridging.isWindowOnAnyDisplay(windowNumberOf(right)));
    EXPECT_THAT(logged(), ElementsAre(std::string("[ERROR] CGGetActiveDisplayList failed with error ") + kInjectedErrorText));
}

}  // namespace
}  // namespace vell::test
