/*
 * Checks how a Space gets its label: its position in the window server's list for its display
 * gives the number, its own flag picks the wording, and a Space missing from that list falls back
 * to "Current Space". The fixture wires a simulated window server to the bridging layer and a
 * temporary bundle to the string catalogue, so numbering and translation are both under the test's
 * control. Separate tests cover equality and hashing, and the translators' comments in the built
 * application.
 */
#include "Vell/Foundation/SpaceInfo.h"

#include "Platform/Coding/Json.h"
#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vell {
namespace {

// A MacBook with two desktops and a full-screen Space, and an external display with its one desktop.
class SpaceInfoTest : public sim::test::SimulatedMacTest {
protected:
    // Pins the language, so that the English labels expected below do not depend on the machine's
    // locale.
    SpaceInfoTest() { home.setEnvironment("LC_ALL", "en_GB.UTF-8"); }

    std::string labelOf(SpaceID id, bool isFullscreen) const {
        return SpaceInfo{id, isFullscreen}.displayName(bridging, strings);
    }

    // Declaration order matters from here on: the catalogue is built from the bundle and the
    // bridging from the window server, and members are initialised from top to bottom.
    test::TemporaryHome home{"spaces"};
    test::ResourceBundle bundle;
    StringCatalog strings{bundle.bundle()};
    SimulatedWindowServer windowServer{vell};
    Bridging bridging{windowServer};

    // The order of these lines is what the tests count on: the built-in display's existing Space
    // is number 1, the two added to it become 2 and 3.
    SpaceID firstDesktop = world.display(builtIn)->currentSpace;
    SpaceID secondDesktop = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    SpaceID fullScreen = world.addSpace(builtIn, sim::SpaceKind::fullScreen);
    // A second display shows that counting starts again: its one desktop is also number 1.
    DisplayID external = world.attachDisplay(plainDisplay());
    SpaceID externalDesktop = world.display(external)->currentSpace;
};

TEST_F(SpaceInfoTest, ASpaceIsNumberedAsMissionControlNumbersItOnItsDisplay) {
    const struct {
        SpaceID space;
        bool isFullscreen;
        const char* label;
    } cases[] = {
        {firstDesktop, false, "Desktop 1"},
        {secondDesktop, false, "Desktop 2"},
        {fullScreen, true, "Full Screen Space 3"},
        {fullScreen, false, "Desktop 3"},  // the flag names the kind, the window server's list the number
        {externalDesktop, false, "Desktop 1"},
    };
    for (const auto& testCase : cases) {
        const SpaceInfo space{testCase.space, testCase.isFullscreen};
        // Asserted before it is dereferenced, with the label as the message that tells which case
        // failed.
        const auto managed = space.managedSpace(bridging);
        ASSERT_TRUE(managed) << testCase.label;
        EXPECT_EQ(managed->spaceID, testCase.space);
        EXPECT_EQ(labelOf(testCase.space, testCase.isFullscreen), testCase.label);
    }
}

TEST_F(SpaceInfoTest, ASpaceTheWindowServerDoesNotListIsTheCurrentSpace) {
    // An identifier well past the last one created, so that it matches no entry in the list.
    const SpaceID unlisted = fullScreen + 100;
    EXPECT_FALSE((SpaceInfo{unlisted, false}.managedSpace(bridging)));
    EXPECT_EQ(labelOf(unlisted, false), "Current Space");
    // The full-screen flag changes nothing here: without a number there is one common fallback.
    EXPECT_EQ(labelOf(unlisted, true), "Current Space");

    // firstDesktop is a listed Space, so the fallback here comes from the failed call alone.
    world.faults().arm({.call = "windowServer.copyManagedDisplaySpaces", .kind = sim::FaultKind::missingValue});
    EXPECT_EQ(labelOf(firstDesktop, false), "Current Space") << "nothing is listed when the list cannot be read";
}

TEST_F(SpaceInfoTest, LabelsAreInTheUsersLanguage) {
    bundle.writeResource("Localizable.xcstrings", R"({"strings": {
      "Desktop %lld": {"localizations": {"de": {"stringUnit": {"value": "Schreibtisch %lld"}}}},
      "Full Screen Space %lld": {"localizations": {"de": {"stringUnit": {"value": "%1$lld. Vollbild-Space"}}}},
      "Current Space": {"localizations": {"de": {"stringUnit": {"value": "Aktueller Space"}}}}
    }})");
    // Built after the file has been written; the fixture's own catalogue was constructed before it
    // existed.
    const StringCatalog german(bundle.bundle());
    // The file offers "de" and no "de_CH", so this also covers the step from a region to its plain
    // language.
    home.setEnvironment("LC_ALL", "de_CH.UTF-8");
    EXPECT_EQ((SpaceInfo{secondDesktop, false}.displayName(bridging, german)), "Schreibtisch 2");
    // The German text puts the number first through the positional %1$lld, so the translation
    // decides where it stands.
    EXPECT_EQ((SpaceInfo{fullScreen, true}.displayName(bridging, german)), "3. Vollbild-Space");
    EXPECT_EQ((SpaceInfo{fullScreen + 100, true}.displayName(bridging, german)), "Aktueller Space");

    // With no French entry the key itself serves as the format: "Desktop %lld" with 2 gives
    // "Desktop 2".
    home.setEnvironment("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ((SpaceInfo{secondDesktop, false}.displayName(bridging, german)), "Desktop 2") << "no French yet";
}

TEST(SpaceInfoRecordTest, EqualAndHashedByIdentifierAndKind) {
    const std::hash<SpaceInfo> hash;
    EXPECT_EQ((SpaceInfo{7, false}), (SpaceInfo{7, false}));
    EXPECT_EQ(hash(SpaceInfo{7, true}), hash(SpaceInfo{7, true}));
    EXPECT_NE((SpaceInfo{7, false}), (SpaceInfo{7, true}));
    EXPECT_NE((SpaceInfo{7, false}), (SpaceInfo{8, false}));
    // Stricter than std::hash requires, since unequal values may share a hash; it pins down that
    // the kind takes part in it.
    EXPECT_NE(hash(SpaceInfo{7, false}), hash(SpaceInfo{7, true}));
}

TEST(SpaceInfoRecordTest, TheApplicationsCatalogueCarriesTheLabelsForTranslators) {
    // Reads the built application, so the build has to come first. Without the file the parser
    // meets an empty stream and throws, which fails the test.
    std::ifstream file(test::builtApplication() / "Contents/Resources/Localizable.xcstrings");
    const auto catalogue = nlohmann::json::parse(file);
    const auto& strings = catalogue.at("strings");
    // at() throws on an absent key, so a label dropped from the catalogue fails here as well as a
    // changed comment.
    EXPECT_EQ(strings.at("Desktop %lld").at("comment"),
              "Label for a desktop Space, numbered as Mission Control numbers it.");
    EXPECT_EQ(strings.at("Full Screen Space %lld").at("comment"),
              "Label for a fullscreen Space, numbered as Mission Control numbers it.");
    EXPECT_EQ(strings.at("Current Space").at("comment"),
              "Label for a Space that has not been published by the window server yet.");
}

}  // namespace
}  // namespace vell
