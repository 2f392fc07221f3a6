/*
 * Drives the set and toggle routes and the loading of a display's configuration against the store,
 * notification center and log of the fixture. A request is judged by what it leaves behind: the
 * stored value or the settings file, the notices posted and the lines logged. Global keys are
 * stored and then announced, while per-display keys are only announced and leave the file alone.
 * Notices arrive on a later turn of the loop, so the helpers settle before they return, and the
 * tables of accepted requests empty the notices and the log before each case.
 */
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Defaults/PreferencesLocation.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/URLScheme/SettingsURIDisplays.h"
#include "Vell/URLScheme/SettingsURIRoutes.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/URLScheme/SettingsRoutesFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kSender = "com.example.sender";

// Sets and toggles, with the change notices of both kinds recorded once the loop has delivered them.
class SettingsURIRoutesTest : public test::SettingsRoutesTest {
protected:
    // Both kinds of notice go into one vector in order of arrival, so a test that expects exactly
    // one notice also shows that none of the other kind was posted.
    SettingsURIRoutesTest() {
        for (const std::string_view name :
             {notificationNames::settingsDidChangeViaURI, notificationNames::perDisplaySettingsDidChangeViaURI}) {
            subscriptions.add(center.notifications(std::string(name)).sink([this](const Notification& notice) {
                notices.push_back(notice);
            }));
        }
    }

    // The answer is taken before the loop runs, so it is the route's own verdict and does not
    // depend on the delivery of the notice. Tests that need the state between the store and the
    // delivery must call the handler directly.
    bool set(const std::string& key, const std::string& value, std::optional<std::string> display = std::nullopt) {
        const bool answer = SettingsURIHandler::handleSet(context, key, value, kSender, display);
        settle();
        return answer;
    }
    bool toggle(const std::string& key, std::optional<std::string> display = std::nullopt) {
        const bool answer = SettingsURIHandler::handleToggle(context, key, kSender, display);
        settle();
        return answer;
    }
    // Reads the raw file behind the defaults, so a test can compare bytes and notice a rewrite
    // that reading single values would miss.
    std::string settingsFile() { return test::readFile(preferencesFilePath(defaults.domain())); }
    void storeConfigurations(const DisplayConfigurations& configurations) {
        // Stores the encoded dictionary under the key that loadDisplayConfigurations reads.
        defaults.set("DisplayZelBarConfigurations", encodeDisplayConfigurations(configurations));
    }
    // The lines after the request line.
    std::vector<std::string> outcomeLines() {
        // Taking the lines also moves the mark, so a second call returns only what was logged
        // since. Only the first line is dropped; a later DEBUG line, such as the one about
        // clamping, stays for the test to compare.
        std::vector<std::string> logged = lines.sinceLastLook();
        if (!logged.empty() && logged.front().starts_with("DEBUG Settings URI: ")) logged.erase(logged.begin());
        return logged;
    }

    // Declared before the subscriptions so that it is destroyed after them, because their sinks
    // write into it.
    std::vector<Notification> notices;
    SubscriptionSet subscriptions;
};

TEST_F(SettingsURIRoutesTest, AGlobalSetStoresTheValueInItsKindAndAnnouncesWhatItStored) {
    // The notice names the kind of its value by the key that holds it: value for a Boolean,
    // doubleValue for a number and rawEnumValue for the strategy.
    struct Case {
        const char* key;
        const char* value;
        const char* settingsKey;
        PlistValue stored;
        PlistDictionary notice;
        std::vector<std::string> lines;
    };
    // Store, notice and log all show the final value, not the text of the request. For
    // rehideInterval, 0 is raised to 1.0 and 5000 lowered to 300.0, each with a DEBUG line, while
    // 1e2 is within the range and logs no clamping. For iconRefreshInterval, 0.3 is within its
    // range but still changes: 1 / 0.3 is about 3.33, which rounds to 3 refreshes a second, so 1/3
    // is stored, and this snapping logs no line of its own.
    const Case cases[] = {
        {"autoRehide", "TRUE", "AutoRehide", true, {{"key", "autoRehide"}, {"value", true}},
         {"INFO Settings URI: Set autoRehide = true"}},
        {"showOnHover", "Yes", "ShowOnHover", true, {{"key", "showOnHover"}, {"value", true}},
         {"INFO Settings URI: Set showOnHover = true"}},
        {"moveCursorToRevealedItem", "0", "MoveCursorToRevealedItem", false,
         {{"key", "moveCursorToRevealedItem"}, {"value", false}}, {"INFO Settings URI: Set moveCursorToRevealedItem = false"}},
        {"rehideInterval", "0", "RehideInterval", 1.0, {{"key", "rehideInterval"}, {"doubleValue", 1.0}},
         {"DEBUG Settings URI: Clamped rehideInterval from 0.0 to 1.0 (range: 1.0-300.0)",
          "INFO Settings URI: Set rehideInterval = 1.0"}},
        {"rehideInterval", "5000", "RehideInterval", 300.0, {{"key", "rehideInterval"}, {"doubleValue", 300.0}},
         {"DEBUG Settings URI: Clamped rehideInterval from 5000.0 to 300.0 (range: 1.0-300.0)",
          "INFO Settings URI: Set rehideInterval = 300.0"}},
        {"rehideInterval", "1e2", "RehideInterval", 100.0, {{"key", "rehideInterval"}, {"doubleValue", 100.0}},
         {"INFO Settings URI: Set rehideInterval = 100.0"}},
        {"tooltipDelay", "0x1p1", "TooltipDelay", 2.0, {{"key", "tooltipDelay"}, {"doubleValue", 2.0}},
         {"INFO Settings URI: Set tooltipDelay = 2.0"}},
        {"iconRefreshInterval", "0.3", "IconRefreshInterval", 1.0 / 3,
         {{"key", "iconRefreshInterval"}, {"doubleValue", 1.0 / 3}},
         {"INFO Settings URI: Set iconRefreshInterval = 0.3333333333333333"}},
        {"iconRefreshInterval", "2", "IconRefreshInterval", 1.0, {{"key", "iconRefreshInterval"}, {"doubleValue", 1.0}},
         {"DEBUG Settings URI: Clamped iconRefreshInterval from 2.0 to 1.0 (range: 0.0-1.0)",
          "INFO Settings URI: Set iconRefreshInterval = 1.0"}},
        {"rehideStrategy", "focused_app", "RehideStrategy", std::int64_t{2},
         {{"key", "rehideStrategy"}, {"rawEnumValue", std::int64_t{2}}},
         {"INFO Settings URI: Set rehideStrategy = focusedApp (2)"}},
        {"rehideStrategy", "1", "RehideStrategy", std::int64_t{1}, {{"key", "rehideStrategy"}, {"rawEnumValue", std::int64_t{1}}},
         {"INFO Settings URI: Set rehideStrategy = timed (1)"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.key) + "=" + testCase.value);
        notices.clear();
        // Called only to move the mark past earlier lines, so that outcomeLines sees this case
        // alone.
        lines.sinceLastLook();
        // A real display goes along with every key here; neither the notice nor the log line may
        // show a trace of it.
        EXPECT_TRUE(set(testCase.key, testCase.value, uuidOf(builtIn))) << "a display on a global key is ignored";
        EXPECT_EQ(defaults.value(testCase.settingsKey), testCase.stored);
        EXPECT_THAT(notices, ElementsAre(Notification{std::string(notificationNames::settingsDidChangeViaURI),
                                                      testCase.notice}));
        EXPECT_EQ(outcomeLines(), testCase.lines);
    }
}

TEST_F(SettingsURIRoutesTest, TheRequestLineNamesTheSenderAndTheDisplay) {
    // Calls the handler directly because the set helper always passes a sender, and a missing one
    // must be logged as unknown. No settling is needed, since the lines are logged during the
    // call.
    SettingsURIHandler::handleSet(context, "autoRehide", "true", std::nullopt, std::nullopt);
    // Relies on the call before it: the toggle finds the stored true and turns it to false. The
    // display X goes into the request line but is not checked, because the key is global.
    SettingsURIHandler::handleToggle(context, "autoRehide", kSender, "X");
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("DEBUG Settings URI: set request - key=autoRehide, value=true, sender=unknown, display=none",
                            "INFO Settings URI: Set autoRehide = true",
                            "DEBUG Settings URI: toggle request - key=autoRehide, sender=com.example.sender, display=X",
                            "INFO Settings URI: Toggled autoRehide from true to false"));
}

TEST_F(SettingsURIRoutesTest, ARefusedRequestLeavesTheSettingsFileByteForByteAndPostsNothing) {
    // For a toggle the value is not passed on, so those rows leave it empty. The warning is the
    // only line expected after the request line.
    struct Case {
        const char* name;
        bool isToggle;
        const char* key;
        const char* value;
        std::optional<std::string> display;
        std::string warning;
    };
    // This names a connected screen in the wrong letter case. It passes the format check and then
    // fails the lookup, so the warning says unknown and not invalid format.
    const std::string lowerCase = lowerCaseUUIDOf(plain);
    // The wording shows which check refused the request. The texts inf and nan are read as numbers
    // and refused as non-finite, while 12s and a leading blank are no numbers at all. A column
    // count of 3.5 or one beyond 64 bits is refused, not rounded or clamped. A bad Boolean is
    // reported with its key only for the per-display keys. Toggling a number or the strategy gives
    // a different line from toggling a per-display key that is no switch.
    const Case cases[] = {
        {"a key in other letter case", false, "AutoRehide", "true", {}, "ERROR Settings URI: Invalid key 'AutoRehide'"},
        {"an unknown toggle", true, "volume", "", {}, "ERROR Settings URI: Invalid key 'volume'"},
        {"a blank before a Boolean", false, "autoRehide", " true", {},
         "ERROR Settings URI: Invalid boolean value ' true'"},
        {"on", false, "autoRehide", "on", {}, "ERROR Settings URI: Invalid boolean value 'on'"},
        {"an empty Boolean", false, "showOnClick", "", {}, "ERROR Settings URI: Invalid boolean value ''"},
        {"infinity", false, "rehideInterval", "inf", {},
         "ERROR Settings URI: Non-finite value 'inf' not allowed for rehideInterval"},
        {"not a number", false, "tooltipDelay", "nan", {},
         "ERROR Settings URI: Non-finite value 'nan' not allowed for tooltipDelay"},
        {"a unit after the number", false, "rehideInterval", "12s", {},
         "ERROR Settings URI: Invalid double value '12s' for rehideInterval"},
        {"a blank before the number", false, "rehideInterval", " 12", {},
         "ERROR Settings URI: Invalid double value ' 12' for rehideInterval"},
        {"a strategy in other letter case", false, "rehideStrategy", "Smart", {},
         "ERROR Settings URI: Invalid rehideStrategy value 'Smart'. Valid: smart (0), timed (1), "
         "focusedApp/focused_app (2)"},
        {"a location digit out of range", false, "zelBarLocation", "5", {},
         "ERROR Settings URI: Invalid zelBarLocation value '5'. Valid: dynamic, mousePointer, zelIcon, leftAligned, "
         "rightAligned (or 0-4)"},
        {"a layout name in other case", false, "zelBarLayout", "Grid", {},
         "ERROR Settings URI: Invalid zelBarLayout value 'Grid'. Valid: horizontal, vertical, grid (or 0, 1, 2)"},
        {"a fractional column count", false, "gridColumns", "3.5", {},
         "ERROR Settings URI: Invalid gridColumns value '3.5'"},
        {"a column count beyond 64 bits", false, "gridColumns", "99999999999999999999", {},
         "ERROR Settings URI: Invalid gridColumns value '99999999999999999999'"},
        {"a per-display Boolean", false, "useZelBar", "maybe", {},
         "ERROR Settings URI: Invalid boolean value 'maybe' for useZelBar"},
        {"a malformed display", false, "useZelBar", "true", "DISPLAY-1",
         "ERROR Settings URI: Invalid display UUID format 'DISPLAY-1'"},
        {"a display in lower case", false, "useZelBar", "true", lowerCase,
         "ERROR Settings URI: Unknown display UUID '" + lowerCase + "'"},
        {"a display toggled that is unknown", true, "useZelBar", "", "00000000-0000-0000-0000-000000000000",
         "ERROR Settings URI: Unknown display UUID '00000000-0000-0000-0000-000000000000'"},
        {"a number toggled", true, "rehideInterval", "", {},
         "ERROR Settings URI: Cannot toggle non-boolean key 'rehideInterval'. Use set action instead."},
        {"the strategy toggled", true, "rehideStrategy", "", {},
         "ERROR Settings URI: Cannot toggle non-boolean key 'rehideStrategy'. Use set action instead."},
        {"a location toggled", true, "zelBarLocation", "", {},
         "ERROR Settings URI: Toggle not supported for 'zelBarLocation'"},
    };
    // Two values are stored first so that the file exists with known content; the assertion below
    // makes sure the comparison is not between two empty texts.
    defaults.set("AutoRehide", false);
    defaults.set("RehideInterval", 15.0);
    const std::string before = settingsFile();
    ASSERT_FALSE(before.empty());
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        lines.sinceLastLook();
        const bool answer = testCase.isToggle ? toggle(testCase.key, testCase.display)
                                              : set(testCase.key, testCase.value, testCase.display);
        EXPECT_FALSE(answer);
        EXPECT_EQ(settingsFile(), before);
        // The notices are not cleared between cases, so this also fails if an earlier refusal
        // posted something.
        EXPECT_THAT(notices, IsEmpty());
        EXPECT_THAT(outcomeLines(), ElementsAre(testCase.warning));
    }
}

TEST_F(SettingsURIRoutesTest, APerDisplayChangeIsOnlyAnnouncedForTheNamedDisplayOrTheKeysDefaultScope) {
    // When namesExternal is set, the request names the plain screen and the scope must carry its
    // UUID; otherwise the scope is the default one of the key.
    struct Case {
        bool isToggle;
        const char* key;
        const char* value;
        bool namesExternal;
        PlistDictionary notice;  // without the key
        std::string line;
    };
    const std::string display = uuidOf(plain);
    // Without a display the scope follows the key: useZelBar goes to the active display, the two
    // switches for hidden items to all displays without the ZelBar, and location, layout and
    // columns to all enabled displays. Choices and counts travel as text under stringValue and are
    // normalized first: zelIcon is sent as 2, -5 columns as 2 and 12 columns as 10. A toggle sends
    // only the wish to flip, without a value, so its log line cannot say from what to what.
    const Case cases[] = {
        {false, "useZelBar", "YES", false, {{"scope", "active"}, {"value", true}},
         "INFO Settings URI: Set useZelBar = true on active display"},
        {false, "alwaysShowHiddenItems", "0", false, {{"scope", "allNonZelBar"}, {"value", false}},
         "INFO Settings URI: Set alwaysShowHiddenItems = false on all non-ZelBar displays"},
        {false, "zelBarLocation", "zelIcon", false, {{"scope", "allEnabled"}, {"stringValue", "2"}},
         "INFO Settings URI: Set zelBarLocation = zelIcon on all enabled displays"},
        {false, "zelBarLayout", "2", false, {{"scope", "allEnabled"}, {"stringValue", "2"}},
         "INFO Settings URI: Set zelBarLayout = grid on all enabled displays"},
        {false, "gridColumns", "-5", false, {{"scope", "allEnabled"}, {"stringValue", "2"}},
         "INFO Settings URI: Set gridColumns = 2 on all enabled displays"},
        {false, "gridColumns", "12", true, {{"scope", "specific:" + display}, {"stringValue", "10"}},
         "INFO Settings URI: Set gridColumns = 10 on display " + display},
        {false, "useVellBarForAlwaysHidden", "true", true, {{"scope", "specific:" + display}, {"value", true}},
         "INFO Settings URI: Set useVellBarForAlwaysHidden = true on display " + display},
        {true, "useZelBar", "", false, {{"scope", "active"}, {"toggle", true}},
         "INFO Settings URI: Toggled useZelBar on active display"},
        {true, "useVellBarForAlwaysHidden", "", false, {{"scope", "allNonZelBar"}, {"toggle", true}},
         "INFO Settings URI: Toggled useVellBarForAlwaysHidden on all non-ZelBar displays"},
        {true, "alwaysShowHiddenItems", "", true, {{"scope", "specific:" + display}, {"toggle", true}},
         "INFO Settings URI: Toggled alwaysShowHiddenItems on display " + display},
    };
    // Taken once before the loop, so a write by any case would show in that case and in the later
    // ones.
    const std::string before = settingsFile();
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.key) + "=" + testCase.value);
        notices.clear();
        lines.sinceLastLook();
        // An empty display item counts as none.
        const std::optional<std::string> named = testCase.namesExternal ? display : std::string();
        EXPECT_TRUE(testCase.isToggle ? toggle(testCase.key, named) : set(testCase.key, testCase.value, named));
        PlistDictionary notice = testCase.notice;
        // The rows leave the key out, and it is added here because the notice is compared as a
        // whole dictionary.
        notice.emplace("key", testCase.key);
        EXPECT_THAT(notices, ElementsAre(Notification{std::string(notificationNames::perDisplaySettingsDidChangeViaURI),
                                                      notice}));
        EXPECT_THAT(outcomeLines(), ElementsAre(testCase.line));
        EXPECT_EQ(settingsFile(), before) << "the display settings manager writes, not the route";
    }
}

TEST_F(SettingsURIRoutesTest, AToggleFlipsTheStoredSwitchElseTheOneTheModelsStartFrom) {
    // Nothing is stored yet, so the first toggle starts from the default: showOnClick is on and
    // becomes false, showOnHover is off and becomes true. The third toggle finds the stored false
    // and must start from that, not from the default again.
    EXPECT_TRUE(toggle("showOnClick"));
    EXPECT_EQ(defaults.value("ShowOnClick"), PlistValue(false)) << "on until stored, so the first toggle turns it off";
    EXPECT_TRUE(toggle("showOnHover"));
    EXPECT_EQ(defaults.value("ShowOnHover"), PlistValue(true));
    EXPECT_TRUE(toggle("showOnClick"));
    EXPECT_EQ(defaults.value("ShowOnClick"), PlistValue(true));
    // The log has not been looked at since the test began, so the result covers all three toggles
    // and still holds the request lines of the second and third. That is why this asks for one
    // line among others.
    EXPECT_THAT(outcomeLines(), Contains("INFO Settings URI: Toggled showOnClick from true to false"));
    EXPECT_EQ(notices.size(), 3u);
}

TEST_F(SettingsURIRoutesTest, AnUnchangedValueIsWrittenAndAnnouncedAgainAndTheModelTakesItOnALaterTurn) {
    GeneralSettings general(center, defaults);
    // The model has to subscribe before the request is made, since it learns of the change from
    // the notice.
    general.subscribeToExternalChanges();
    // The set helper would settle and hide the gap checked here: the store holds 42.0 as soon as
    // the handler returns, while the model keeps 15.0 until the loop has run.
    ASSERT_TRUE(SettingsURIHandler::handleSet(context, "rehideInterval", "42", kSender, std::nullopt));
    EXPECT_EQ(defaults.realValue("RehideInterval"), 42.0);
    EXPECT_EQ(general.rehideInterval.get(), 15.0) << "not before the loop delivers the notice";
    settle();
    EXPECT_EQ(general.rehideInterval.get(), 42.0);
    // The value equals the stored one, yet the route does not skip it: a second notice arrives,
    // which makes two in all.
    EXPECT_TRUE(set("rehideInterval", "42"));
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(SettingsURIRoutesTest, ADisplaysConfigurationIsTheStoredOneTheInitialOneForAConnectedScreenOrNone) {
    // The switch and the seven columns differ from the initial record, so the comparisons below
    // can tell a stored record from a default one.
    DisplayZelBarConfiguration stored;
    stored.useZelBar = true;
    stored.gridColumns = 7;
    // Well formed, but the UUID of no connected screen, so only a stored entry can give it a
    // configuration.
    const std::string away = "11111111-2222-3333-4444-555555555555";
    using SettingsURIHandler::loadDisplayConfigurations;
    // The lookup goes in steps: a stored entry wins, a connected screen without one gets the
    // initial record, and any other display gets nothing. When no display is named, the one with
    // the active menu bar is looked up, which is builtIn here, so the same call returns the stored
    // record once builtIn has an entry.
    EXPECT_EQ(loadDisplayConfigurations(context, std::nullopt), DisplayZelBarConfiguration{}) << "nothing stored";
    EXPECT_EQ(loadDisplayConfigurations(context, uuidOf(plain)), DisplayZelBarConfiguration{});
    EXPECT_EQ(loadDisplayConfigurations(context, away), std::nullopt);
    storeConfigurations({{away, stored}, {uuidOf(builtIn), stored}});
    EXPECT_EQ(loadDisplayConfigurations(context, away), stored) << "a disconnected display with settings";
    EXPECT_EQ(loadDisplayConfigurations(context, std::nullopt), stored) << "the active menu bar's display";
    // An empty JSON array is valid JSON but no dictionary of displays, so the decoding fails as a
    // whole. The failure does not reach the caller: the absent display has no entry any more, and
    // the connected one falls back to the initial record.
    defaults.set("DisplayZelBarConfigurations", PlistData{'[', ']'});
    EXPECT_EQ(loadDisplayConfigurations(context, away), std::nullopt) << "unreadable counts as none stored";
    EXPECT_EQ(loadDisplayConfigurations(context, std::nullopt), DisplayZelBarConfiguration{});
}

}  // namespace
}  // namespace vell
