#include "tests/Support/FileContents.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

constexpr char kDeskID[] = "D0000000-0000-4000-8000-00000000000D";
constexpr char kFocusID[] = "F0000000-0000-4000-8000-00000000000F";
constexpr char kSideID[] = "51DE0000-0000-4000-8000-000000000051";
constexpr char kSpareID[] = "5BA2E000-0000-4000-8000-000000000052";

// What the profiles are tied to, found before Vell starts: a base made before the fixture's own base, which
// starts Vell.
struct SwitchingProfilesTies {
    std::string wideUUID;
    std::string sideUUID;
    std::string spareKey;
    std::string hookPath;
};

// The real Vell with four stored profiles: "Desk" tied to the wide display, "Side" to a second display attached
// before Vell starts, "Spare" to the wide display's second Space, and "Focus" tied to nothing, with a pre hook;
// the person's hotkey Control-Command-T applies "Focus". What Vell does shows in its diagnostic log.
// The lines of a `vell-sim` command's answer, each split at its tabs.
std::vector<std::vector<std::string>> switchingToolLines(sim::test::SimulatorProcess& simulator,
                                                         const std::vector<std::string>& command) {
    std::vector<std::vector<std::string>> fields;
    std::istringstream listed(simulator.run(command).out);
    for (std::string line; std::getline(listed, line);) fields.push_back(test::tabSeparatedFields(line));
    return fields;
}

// Attaches the second display and stores the four profiles and the hotkey, noting in `ties` what they are tied to.
// A function of its own rather than a member: it runs while the fixture's bases are still being built.
void storeSwitchingProfiles(SwitchingProfilesTies& ties, sim::test::SimulatorProcess& simulator,
                            const std::filesystem::path& dataHome, const std::filesystem::path& configHome) {
    ASSERT_EQ(simulator.run({"attach-display", "1280", "800", "--name", "Side Display"}).status, 0);
    const std::vector<std::vector<std::string>> displays = switchingToolLines(simulator, {"displays"});
    ASSERT_EQ(displays.size(), 2u);
    ties.wideUUID = displays[0][1];
    ties.sideUUID = displays[1][1];
    const std::vector<std::vector<std::string>> spaces =
        switchingToolLines(simulator, {"spaces", "--display", displays[0][0]});
    ASSERT_EQ(spaces.size(), 2u);
    EXPECT_EQ(spaces[0][3], "") << "a display's first Space has no UUID";
    EXPECT_EQ(spaces[0][4], "current");
    ties.spareKey = spaces[1][3];

    const std::filesystem::path folder = dataHome / "Vell" / "Profiles";
    std::filesystem::create_directories(folder);
    const auto entry = [](const char* id, const char* name, const std::string& tie) {
        return std::string("{\"id\": \"") + id + "\", \"name\": \"" + name +
               "\", \"createdAt\": \"2025-01-31T08:15:00Z\", \"modifiedAt\": \"2025-01-31T08:15:00Z\"" + tie + "}";
    };
    test::writeFile(folder / "profiles.json",
                    "[" + entry(kDeskID, "Desk", ", \"associatedDisplayUUID\": \"" + ties.wideUUID + "\"") + ", " +
                        entry(kFocusID, "Focus", "") + ", " +
                        entry(kSideID, "Side", ", \"associatedDisplayUUID\": \"" + ties.sideUUID + "\"") + ", " +
                        entry(kSpareID, "Spare", ", \"associatedSpaceKey\": \"" + ties.spareKey + "\"") + "]");
    ties.hookPath = (dataHome.parent_path() / "focus-pre.scpt").string();
    test::writeFile(ties.hookPath, "say \"Focus\"");
    for (const auto& [id, name] : {std::pair{kDeskID, "Desk"}, {kSideID, "Side"}, {kSpareID, "Spare"}}) {
        test::writeFile(folder / (std::string(id) + ".json"), std::string("{\"name\": \"") + name + "\"}");
    }
    test::writeFile(folder / (std::string(kFocusID) + ".json"),
                    "{\"name\": \"Focus\", \"automation\": {\"preHook\": {\"isEnabled\": true, \"path\": \"" +
                        ties.hookPath + "\", \"timeoutSeconds\": 10}}}");
    // [17, 9]: the key T with Control and Command.
    ASSERT_EQ(test::runDefaults(configHome, {"write", "com.dravik.Vell", "ProfileHotkeys", "-dict",
                                             kFocusID, "-data", "5b31372c395d"})
                  .status,
              0);
}

// The real Vell with four stored profiles: "Desk" tied to the wide display, "Side" to a second display attached
// before Vell starts, "Spare" to the wide display's second Space, and "Focus" tied to nothing, with a pre hook;
// the person's hotkey Control-Command-T applies "Focus". What Vell does shows in its diagnostic log.
class VellSwitchingProfilesOnSimulatorTest : protected SwitchingProfilesTies, public test::VellWithDiagnosticLogTest {
protected:
    // The preparation reaches only the ties and the base's members, which are built by then.
    VellSwitchingProfilesOnSimulatorTest()
        : VellWithDiagnosticLogTest([this](const std::filesystem::path& configHome) {
              storeSwitchingProfiles(*this, simulator, home.path() / "data", configHome);
          }) {}

    std::vector<std::vector<std::string>> lines(const std::vector<std::string>& command) {
        return switchingToolLines(simulator, command);
    }
    int linesEndingWith(const std::string& text) const {
        return logLinesThat([&](const std::string& line) { return line.ends_with(text); });
    }
    // Waits until the log holds `count` lines ending with the text.
    bool waitForLines(const std::string& text, int count = 1) {
        return waitFor([&] { return linesEndingWith(text) >= count; });
    }
    bool waitUntilSetUp() { return waitForLines("setupTask: AppState setup sequence complete"); }
    std::string run(const std::vector<std::string>& command) {
        const test::ToolResult result = simulator.run(command);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
};

TEST_F(VellSwitchingProfilesOnSimulatorTest, AFocusFilterAppliesItsProfileAndItsEndRevertsToTheDisplays) {
    ASSERT_TRUE(waitUntilSetUp());
    const std::string toDesk = "Auto-switching to profile Desk for display " + wideUUID;
    ASSERT_TRUE(waitForLines(toDesk)) << "at start-up, without a Focus, the display's profile";
    EXPECT_EQ(linesEndingWith("No active Focus Filter on startup: no Focus that is on holds the filter"), 1);

    run({"focus", "on", "--mode", "Work", "--filter", kFocusID, "--filter-name", "Focus"});
    EXPECT_TRUE(waitForLines(std::string("Focus Filter: applying profile ") + kFocusID));
    EXPECT_TRUE(waitForLines("profile pre-hook ok (exit=0): " + hookPath)) << "the profile's hooks run";
    EXPECT_EQ(defaults({"read", kDomain, "FocusFilterRequestedProfileID"}).out, std::string(kFocusID) + "\n");
    EXPECT_THAT(run({"distributed-notifications"}),
                ::testing::HasSubstr(std::string("com.dravik.Vell.focusFilterActivated\t{\"profileID\":\"") + kFocusID +
                                     "\"}"));

    run({"focus", "off"});
    EXPECT_TRUE(waitForLines("Focus Filter deactivated; reverting to display profile"));
    EXPECT_TRUE(waitForLines(toDesk, 2)) << "back to the display's profile";
    EXPECT_NE(defaults({"read", kDomain, "FocusFilterRequestedProfileID"}).status, 0) << "the request is gone";
}

TEST_F(VellSwitchingProfilesOnSimulatorTest, ADisplayOrASpaceWithAProfileSwitchesToIt) {
    ASSERT_TRUE(waitUntilSetUp());
    ASSERT_TRUE(waitForLines("Auto-switching to profile Desk for display " + wideUUID));

    run({"active-display", "2"});
    EXPECT_TRUE(waitForLines("Auto-switching to profile Side for display " + sideUUID));
    EXPECT_THAT(lines({"displays"}).at(1), ::testing::ElementsAre("2", sideUUID, "Side Display", "active"));

    run({"active-display", "1"});
    EXPECT_TRUE(waitForLines("Auto-switching to profile Desk for display " + wideUUID, 2));
    run({"space", "1", "2"});
    EXPECT_TRUE(waitForLines("Auto-switching to profile Spare for Space " + spareKey));
    EXPECT_EQ(lines({"spaces", "--display", "1"}).at(1).at(4), "current");
}

TEST_F(VellSwitchingProfilesOnSimulatorTest, AProfileHotkeyAppliesItsProfileWithItsHooks) {
    ASSERT_TRUE(waitUntilSetUp());
    ASSERT_TRUE(waitForLines("Auto-switching to profile Desk for display " + wideUUID));
    ASSERT_TRUE(waitUntilSettled());
    // A press while the start-up's apply still runs is ignored; the person presses again until one takes.
    EXPECT_TRUE(waitFor([&] {
        run({"key", "17", "--modifiers", "cmd,ctrl"});
        return linesEndingWith("applyProfile entered: name=Focus") > 0;
    }));
    EXPECT_TRUE(waitForLines("profile pre-hook ok (exit=0): " + hookPath));
}

}  // namespace
}  // namespace vell
