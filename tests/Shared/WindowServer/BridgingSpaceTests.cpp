/*
 * Checks how `bridging` reads Spaces from the simulated window server: the current Space of a
 * display, the Spaces of a window and the list of managed Spaces across displays. Replies come
 * from the simulated world, from an armed fault or from a scripted value. Unreadable replies must
 * give no value or an empty list with one logged line, while gaps inside a readable list are
 * filled in or skipped silently. The last test covers equality and hashing of ManagedSpace itself.
 */
#include "tests/Shared/WindowServer/WindowServerFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using nlohmann::json;

class BridgingSpaceTest : public WindowServerFixture {
protected:
    // Must stay above secondSpace, because members are initialized in this order and the original
    // Space is to be noted before another is added.
    SpaceID firstSpace = world.display(builtIn)->currentSpace;
    SpaceID secondSpace = world.addSpace(builtIn, sim::SpaceKind::ordinary);

    std::string uuidText(DisplayID display) const { return world.display(display)->uuid; }
};

TEST_F(BridgingSpaceTest, CurrentSpaceOfADisplay) {
    EXPECT_EQ(bridging.getCurrentSpaceID(builtIn), firstSpace);
    world.switchSpace(builtIn, secondSpace);
    EXPECT_EQ(bridging.getCurrentSpaceID(builtIn), secondSpace);
    const auto made = link.takeCalls();
    // Each of the two queries makes two calls, first for the display's UUID and then for its
    // Space, so made[1] is the first Space request.
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[1].method, "windowServer.managedDisplayCurrentSpace");
    EXPECT_EQ(made[1].args.at("display"), uuidText(builtIn)) << "asked by the display's UUID text";

    EXPECT_EQ(bridging.getCurrentSpaceID(99), std::nullopt);
    EXPECT_THAT(calls(), ElementsAre("displayUUID")) << "no Space is asked for without a UUID";
    EXPECT_THAT(logged(), ElementsAre("[ERROR] CGDisplayCreateUUIDFromDisplayID returned nil for display 99"));
}

TEST_F(BridgingSpaceTest, SpacesOfAWindow) {
    EXPECT_THAT(bridging.cgsCopySpacesForWindows(windowNumberOf(right)), ElementsAre(firstSpace, secondSpace));
    EXPECT_THAT(bridging.cgsCopySpacesForWindows(windowNumberOf(right), true), ElementsAre(firstSpace, secondSpace));
    const auto made = link.takeCalls();
    ASSERT_EQ(made.size(), 2u);
    // Comparing the complete arguments shows that the window number is sent as a list, even for
    // one window.
    EXPECT_EQ(made[0].args, (json{{"mask", 7}, {"windows", {windowNumberOf(right)}}}));
    // 65543 is 7 + 65536, so the narrow mask's bits stay set and only bit 16 is new.
    EXPECT_EQ(made[1].args.at("mask"), 65543) << "the wide mask adds bit 16";
    EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BridgingSpaceTest, SpacesOfAWindowThatCannotBeReadAreNone) {
    // A missing value and an error code cannot be told apart in the log; only a reply of the wrong
    // type gets its own wording.
    const struct {
        sim::FaultKind fault;
        const char* line;
    } cases[] = {
        {sim::FaultKind::missingValue, "[ERROR] cgsCopySpacesForWindows returned nil"},
        {sim::FaultKind::errorCode, "[ERROR] cgsCopySpacesForWindows returned nil"},
        {sim::FaultKind::wrongType, "[ERROR] cgsCopySpacesForWindows returned array of unexpected type"},
    };
    for (const auto& testCase : cases) {
        arm("copySpacesForWindows", testCase.fault);
        EXPECT_THAT(bridging.cgsCopySpacesForWindows(windowNumberOf(right)), IsEmpty()) << testCase.line;
        EXPECT_THAT(logged(), ElementsAre(testCase.line));
    }
}

TEST_F(BridgingSpaceTest, ManagedSpacesOfEveryDisplayInOrder) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    const SpaceID externalSpace = world.display(external)->currentSpace;
    const std::string secondUUID = world.display(builtIn)->space(secondSpace)->uuid;
    // The ordinal in the last field starts again at 1 for each display, so the external display's
    // Space is 1 and not 3. The second built-in Space has a UUID and uses it as its key.
    EXPECT_THAT(bridging.cgsCopyManagedDisplaySpaces(),
                ElementsAre(ManagedSpace{firstSpace, "display:" + uuidText(builtIn) + "#default", uuidText(builtIn), 1},
                            ManagedSpace{secondSpace, secondUUID, uuidText(builtIn), 2},
                            ManagedSpace{externalSpace, "display:" + uuidText(external) + "#default", uuidText(external), 1}))
        << "a first Space has an empty UUID and takes its display's default key";
    EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BridgingSpaceTest, ManagedSpacesThatCannotBeReadAreNone) {
    const struct {
        sim::FaultKind fault;
        const char* line;
    } cases[] = {
        {sim::FaultKind::missingValue, "[ERROR] cgsCopyManagedDisplaySpaces returned nil"},
        {sim::FaultKind::wrongType, "[ERROR] cgsCopyManagedDisplaySpaces returned array of unexpected type"},
    };
    for (const auto& testCase : cases) {
        arm("copyManagedDisplaySpaces", testCase.fault);
        EXPECT_THAT(bridging.cgsCopyManagedDisplaySpaces(), IsEmpty()) << testCase.line;
        EXPECT_THAT(logged(), ElementsAre(testCase.line));
    }
    // The reply is an object where a list of displays is expected. Even though it is empty, it
    // counts as the wrong type and not as a list without displays.
    script("copyManagedDisplaySpaces", {sim::Reply::success(json::object())});
    EXPECT_THAT(bridging.cgsCopyManagedDisplaySpaces(), IsEmpty());
    EXPECT_THAT(logged(), ElementsAre("[ERROR] cgsCopyManagedDisplaySpaces returned array of unexpected type"));
}

TEST_F(BridgingSpaceTest, ManagedSpaceEntriesThatLackPartsAreFilledInOrSkipped) {
    // In the first display, entries 2 and 3 are skipped, so ID 7 keeps ordinal 4. Displays without
    // a readable identifier become "unknown" and each start at 1, which gives IDs 8 and 9 the same
    // key. A display with no Spaces list, or with numbers in it, adds nothing.
    const json displays = json::array({
        {{"Display Identifier", "ABC"},
         {"Spaces", json::array({
                        {{"id64", 5}},                                 // no "uuid"
                        {{"uuid", "SKIPPED"}},                         // no "id64"
                        {{"id64", "6"}, {"uuid", "TEXT-ID"}},          // "id64" not an integer
                        {{"id64", 7}, {"uuid", "SPACE-7"}},
                    })}},
        {{"Spaces", json::array({{{"id64", 8}, {"uuid", ""}}})}},      // no "Display Identifier"
        {{"Display Identifier", 42}, {"Spaces", json::array({{{"id64", 9}}})}},  // identifier not text
        {{"Display Identifier", "NO-SPACES"}},
        {{"Display Identifier", "BAD-SPACES"}, {"Spaces", json::array({1, 2})}},
    });
    script("copyManagedDisplaySpaces", {sim::Reply::success(displays)});
    EXPECT_THAT(bridging.cgsCopyManagedDisplaySpaces(),
                ElementsAre(ManagedSpace{5, "display:ABC#default", "ABC", 1}, ManagedSpace{7, "SPACE-7", "ABC", 4},
                            ManagedSpace{8, "display:unknown#default", "unknown", 1},
                            ManagedSpace{9, "display:unknown#default", "unknown", 1}))
        << "skipped entries still count towards the ordinals";
    // Gaps in single entries are tolerated without a line; only a reply that is unreadable as a
    // whole is logged.
    EXPECT_THAT(logged(), IsEmpty());
}

TEST(ManagedSpaceTest, EqualSpacesHashAlike) {
    const ManagedSpace space{3, "KEY", "DISPLAY", 2};
    // Equal values must hash alike for use in hashed containers. Different values may collide, so
    // the loop below compares the Spaces and not their hashes.
    EXPECT_EQ(std::hash<ManagedSpace>{}(space), std::hash<ManagedSpace>{}(ManagedSpace{space}));
    // Each of the four differs from `space` in exactly one field, so leaving any field out of the
    // comparison would make one of them equal.
    for (const ManagedSpace& other : {ManagedSpace{4, "KEY", "DISPLAY", 2}, ManagedSpace{3, "OTHER", "DISPLAY", 2},
                                      ManagedSpace{3, "KEY", "OTHER", 2}, ManagedSpace{3, "KEY", "DISPLAY", 3}}) {
        EXPECT_NE(space, other);
    }
}

}  // namespace
}  // namespace vell::test
