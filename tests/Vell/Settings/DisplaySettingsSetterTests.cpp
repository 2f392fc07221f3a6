/*
 * Checks how one per-display setting gets from an outside change, or from a direct setter call,
 * into the stored configurations. Most tests post a notification with a key, a scope and a value
 * or toggle, wait for it to arrive, and then compare the stored entries with the lines logged
 * since the last look. Reading the log empties it, so a test that compares whole lists of lines
 * must first drop what its own preparation logged. The built-in display is the active one, and the
 * scopes pick their targets by which displays have their Zel bar on.
 */
#include "Vell/Foundation/NotificationNames.h"
#include "tests/Vell/Settings/DisplaySettingsFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Set up on the MacBook with two more displays, none of them with a relaunch to confirm; the set-up's own
// registration and reaction already looked at.
class DisplaySettingsSetterTest : public test::DisplaySettingsTest {
protected:
    // The two extra displays are attached by member initializers, which run before this body, so
    // the manager already finds three displays at set-up. The last call throws the set-up's lines
    // away.
    DisplaySettingsSetterTest() {
        defaults.set("ConfirmSpacingRelaunch", false);
        setUpManager();
        logged();
    }

    // Posts a per-display change the way the settings URL scheme does, and lets it arrive.
    void post(PlistDictionary userInfo) {
        // The posted change is handled after the post, so without settling the checks would read
        // the state from before it.
        notifications.post(std::string(notificationNames::perDisplaySettingsDidChangeViaURI), std::move(userInfo));
        settle();
    }
    // Gives the two entries that the well-formed changes here share; the value, string or toggle
    // is put on top by `with`, which works on its own copy.
    static PlistDictionary change(const char* key, const std::string& scope) {
        return {{"key", std::string(key)}, {"scope", scope}};
    }
    static PlistDictionary with(PlistDictionary userInfo, const char* key, PlistValue value) {
        userInfo.insert_or_assign(key, std::move(value));
        return userInfo;
    }
    DisplayZelBarConfiguration stored(DisplayID display) { return manager->configuration(uuidOf(display)); }
    // Counts the offsets handed to the spacing manager, one for each reaction. Tests compare it
    // with an earlier count, because set-up has already added to it.
    std::size_t reactions() const { return spacingManager.appliedOffsets.size(); }

    DisplayID second = world.attachDisplay(plainDisplay());
    DisplayID third = world.attachDisplay(plainDisplay());
};

// An entry or a connection is enough to make a display known, and this UUID has neither. The whole
// log is compared, which shows that the change is turned down before the line about receiving it.
TEST_F(DisplaySettingsSetterTest, ANamedDisplayNeitherStoredNorConnectedIsIgnoredWithAWarningOnly) {
    const auto before = manager->configurations();
    post(with(change("useZelBar", "specific:0000-UNKNOWN"), "value", true));
    EXPECT_THAT(logged(),
                ElementsAre("ERROR DisplaySettingsManager: Ignoring change for unknown display UUID '0000-UNKNOWN'"))
        << "the warning, and no line of the change received";
    EXPECT_EQ(manager->configurations(), before);
}

TEST_F(DisplaySettingsSetterTest, ANamedDisconnectedDisplayWithAnEntryIsChanged) {
    DisplayConfigurations withAway = manager->configurations();
    // The entry alone makes this UUID known, as no attached display has it.
    withAway["0000-AWAY"] = DisplayZelBarConfiguration{};
    manager->setConfigurations(withAway);
    logged();
    post(with(change("zelBarLayout", "specific:0000-AWAY"), "stringValue", std::string("grid")));
    // A scope naming one display is logged as activeDisplay with the UUID beside it, so the UUID
    // is what tells the two apart.
    EXPECT_THAT(logged(), ElementsAre("DEBUG DisplaySettingsManager: Received external change for zelBarLayout with "
                                      "scope activeDisplay (UUID: 0000-AWAY)"));
    EXPECT_EQ(manager->configuration("0000-AWAY").zelBarLayout, ZelBarLayout::grid);
}

TEST_F(DisplaySettingsSetterTest, UseZelBarGoesToTheActiveDisplayWhateverTheScope) {
    // No Zel bar is on yet, so a scope taken at its word would reach no display. The built-in one
    // is switched on all the same, and the toggle below switches it off again.
    post(with(change("useZelBar", "allEnabled"), "value", true));
    EXPECT_TRUE(stored(builtIn).useZelBar);
    EXPECT_FALSE(stored(second).useZelBar);
    post(with(change("useZelBar", "active"), "toggle", true));
    EXPECT_FALSE(stored(builtIn).useZelBar);
}

TEST_F(DisplaySettingsSetterTest, LocationTakesANameOrADigitForEveryEnabledDisplay) {
    manager->setUseZelBar(true, uuidOf(builtIn));
    manager->setUseZelBar(true, uuidOf(third));
    post(with(change("zelBarLocation", "allEnabled"), "stringValue", std::string("zelIcon")));
    EXPECT_EQ(stored(builtIn).zelBarLocation, ZelBarLocation::zelIcon);
    // The capital letter makes this an unknown name, so the location set just before stays.
    post(with(change("zelBarLocation", "allEnabled"), "stringValue", std::string("ZelIcon")));
    EXPECT_EQ(stored(builtIn).zelBarLocation, ZelBarLocation::zelIcon) << "names are compared exactly";
    // A digit is read as the location's raw number: 4 is rightAligned. The second display keeps
    // dynamic because the scope passes over displays whose Zel bar is off.
    post(with(change("zelBarLocation", "allEnabled"), "stringValue", std::string("4")));
    EXPECT_EQ(stored(builtIn).zelBarLocation, ZelBarLocation::rightAligned);
    EXPECT_EQ(stored(second).zelBarLocation, ZelBarLocation::dynamic) << "its Zel bar is off";
    EXPECT_EQ(stored(third).zelBarLocation, ZelBarLocation::rightAligned);
}

TEST_F(DisplaySettingsSetterTest, ColumnsAreClampedAndUnreadableValuesChangeNothing) {
    manager->setUseZelBar(true, uuidOf(builtIn));
    // Returns the stored count after the change, so the calls build on one another: "1" is raised
    // to 2, "25" is lowered to 10, and "abc" leaves that 10 in place.
    const auto columnsAfter = [&](const char* text) {
        post(with(change("gridColumns", "specific:" + uuidOf(builtIn)), "stringValue", std::string(text)));
        return stored(builtIn).gridColumns;
    };
    EXPECT_EQ(columnsAfter("1"), 2);
    EXPECT_EQ(columnsAfter("25"), 10);
    EXPECT_EQ(columnsAfter("abc"), 10);
    manager->setGridColumns(0, uuidOf(builtIn));
    EXPECT_EQ(stored(builtIn).gridColumns, 2) << "the setter clamps again";
}

TEST_F(DisplaySettingsSetterTest, AScopeToggleFlipsEachDisplaysOwnValue) {
    // Starts the displays from different values: the built-in one goes from true to false and the
    // second from false to true. One shared new value for the whole scope could not give both
    // results.
    manager->setUseVellBarForAlwaysHidden(true, uuidOf(builtIn));
    manager->setUseZelBar(true, uuidOf(third));
    post(with(change("useVellBarForAlwaysHidden", "allNonZelBar"), "toggle", true));
    EXPECT_FALSE(stored(builtIn).useVellBarForAlwaysHidden);
    EXPECT_TRUE(stored(second).useVellBarForAlwaysHidden);
    EXPECT_FALSE(stored(third).useVellBarForAlwaysHidden) << "its Zel bar is on";
}

TEST_F(DisplaySettingsSetterTest, AnUnsupportedScopeIsLoggedAndChangesNothing) {
    const auto before = manager->configurations();
    // The notification is understood and logged as received; it is the setter behind it that has
    // no case for this scope. The direct call further down therefore logs the setter's line alone.
    post(with(change("alwaysShowHiddenItems", "allEnabled"), "value", true));
    EXPECT_THAT(logged(), ElementsAre("DEBUG DisplaySettingsManager: Received external change for "
                                      "alwaysShowHiddenItems with scope allEnabledDisplays",
                                      "DEBUG setAlwaysShowHiddenItems not implemented for scope allEnabledDisplays"));
    manager->setGridColumns(5, PerDisplayScope{PerDisplayScope::Kind::activeDisplay, {}});
    EXPECT_THAT(logged(), ElementsAre("DEBUG setGridColumns not implemented for scope activeDisplay"));
    EXPECT_EQ(manager->configurations(), before);
}

TEST_F(DisplaySettingsSetterTest, AScopeSetterWritesAndReactsOncePerChangedDisplay) {
    const int writes = configurationWrites();
    const std::size_t reactionsBefore = reactions();
    post(with(change("alwaysShowHiddenItems", "allNonZelBar"), "value", true));
    // All three displays have their Zel bar off and the value still false, so three entries
    // change. Each is written and reacted to separately, not gathered into one write.
    EXPECT_EQ(configurationWrites(), writes + 3);
    EXPECT_EQ(reactions(), reactionsBefore + 3);
}

TEST_F(DisplaySettingsSetterTest, AConnectedDisplayWithoutAnEntryGetsTheTemplateWithTheOneFieldChanged) {
    DisplayConfigurations withoutSecond = manager->configurations();
    // Leaves the second display connected but without an entry, which is when the setter has to
    // start from the global configuration.
    withoutSecond.erase(uuidOf(second));
    manager->setConfigurations(withoutSecond);
    DisplayZelBarConfiguration templateRecord;
    templateRecord.gridColumns = 6;
    manager->setGlobalConfiguration(templateRecord);
    manager->setZelBarLayout(ZelBarLayout::vertical, uuidOf(second));
    // Turns the template into the entry expected: six columns from the global configuration and
    // the vertical layout from the setter.
    templateRecord.zelBarLayout = ZelBarLayout::vertical;
    EXPECT_EQ(manager->storedConfiguration(uuidOf(second)), templateRecord);
}

TEST_F(DisplaySettingsSetterTest, MalformedNotificationsChangeNothing) {
    const auto before = manager->configurations();
    // A missing key and a scope that is a number are both dropped before the received line, so the
    // log stays empty.
    post({{"scope", std::string("active")}});
    post({{"key", std::string("useZelBar")}, {"scope", std::int64_t{3}}});
    EXPECT_THAT(logged(), IsEmpty());
    // These two have a readable key and scope and so are logged, then fail later: the first key is
    // no per-display setting, and text is no value for a switch.
    post(with(change("showOnHover", "active"), "value", true));
    post(with(change("useZelBar", "active"), "value", std::string("yes")));
    EXPECT_EQ(logged().size(), 2u) << "only the received lines";
    EXPECT_EQ(manager->configurations(), before);
}

}  // namespace
}  // namespace vell
