/*
 * Exercises the switch for the settings URL scheme and the list of applications allowed to use it,
 * both kept in the defaults. The list has two writers, the settings object and the
 * SettingsURIHandler functions, and they stay in step through a notification: a change is stored
 * and announced, and the settings object reloads when it hears the announcement. Observers are
 * told only when the sequence of identifiers differs. Tests therefore store their values first,
 * build the settings, and settle the loop before they count announcements or callbacks.
 */
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Settings/AutomationSettings.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Settings/SettingsModelFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The automation settings on a simulated Mac with applications installed and running, the URL scheme's
// announcements counted and its lines logged.
class AutomationSettingsTest : public sim::test::SimulatedMacTest {
protected:
    // The runner is installed under one name and runs under another, so a test can tell which of
    // the two names was used. The settings object is not built here, because a test may have to
    // store values before it reads them.
    AutomationSettingsTest() {
        world.installApplication({"com.zulu.archiver", "archive", ""});
        world.installApplication({"com.apple.Safari", "Safari", ""});
        world.installApplication({"com.example.runner", "Installed Runner", "/Applications/Runner.app"});
        sim::ApplicationDescription runner;
        runner.bundleIdentifier = "com.example.runner";
        runner.name = "Runner";
        world.launch(runner);
    }

    // Writes the key directly, past addToWhitelist(), so nothing is logged or announced. Tests
    // call it before makeSettings() for the list to be found at construction.
    void storeWhitelist(std::vector<std::string> identifiers) {
        PlistArray list(identifiers.begin(), identifiers.end());
        defaults.set("SettingsURIWhitelist", std::move(list));
    }
    // A further call destroys the earlier object, and references to it, before building the next
    // one.
    AutomationSettings& makeSettings() { return settings.emplace(platform.workspace(), notifications, defaults); }

    // Needs makeSettings() to have run, since it reads through the optional without a check.
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const auto& app : settings->whitelistedApps()) texts.push_back(app.displayText());
        return texts;
    }
    int announcements() const { return *announced; }

    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    NotificationCenter notifications{loop};
    // Declared before `counting`, whose lambda copies the pointer when it is initialized. Sharing
    // the counter keeps it alive for as long as either the fixture or the callback holds it.
    std::shared_ptr<int> announced = std::make_shared<int>(0);
    Subscription counting = notifications.notifications("com.dravik.Vell.settingsURIWhitelistDidChange")
                                .sink([announced = announced](const Notification&) { ++*announced; });
    test::CategoryLogLines logged{"SettingsURIHandler"};
    std::optional<AutomationSettings> settings;
};

TEST_F(AutomationSettingsTest, NothingStoredReadsAsOffAndEmpty) {
    AutomationSettings& automation = makeSettings();
    EXPECT_FALSE(automation.isSettingsURIEnabled());
    EXPECT_THAT(automation.whitelistedApps(), IsEmpty());
}

TEST_F(AutomationSettingsTest, TheListSortsByLowerCasedNameOrIdentifierAndKeepsEqualTextsInStoredOrder) {
    world.installApplication({"com.example.second", "Same", ""});
    world.installApplication({"com.example.first", "same", ""});
    storeWhitelist({"com.apple.Safari", "com.example.second", "org.example.missing", "com.zulu.archiver",
                    "com.example.first"});
    makeSettings();
    // Compared in lower case, the order is archive, org.example.missing, safari, same, same; a
    // plain byte comparison would put the capital S names first. The missing application has no
    // name and sorts by its identifier. The two equal texts stay as stored, second before first,
    // which is the reverse of their identifiers' order, so the identifier does not break the tie.
    EXPECT_THAT(shown(), ElementsAre("archive", "org.example.missing", "Safari", "Same", "same"));

    const auto& missing = settings->whitelistedApps()[1];
    EXPECT_EQ(missing.appName, std::nullopt);
    EXPECT_EQ(missing.icon, nullptr);
    const auto& safari = settings->whitelistedApps()[2];
    // An assertion rather than an expectation, because the next line dereferences the icon.
    ASSERT_NE(safari.icon, nullptr);
    EXPECT_GT(safari.icon->width(), 0);
}

TEST_F(AutomationSettingsTest, ARunningApplicationIsNamedAsItRunsAndAnInstalledOneByItsBundleName) {
    EXPECT_EQ(SettingsURIHandler::appInfo("com.example.runner", platform.workspace()), "Runner");
    EXPECT_EQ(SettingsURIHandler::appInfo("com.zulu.archiver", platform.workspace()), "archive");
    // No name at all is reported for an unknown application; the list then shows its identifier
    // instead.
    EXPECT_EQ(SettingsURIHandler::appInfo("org.example.missing", platform.workspace()), std::nullopt);
    storeWhitelist({"com.example.runner"});
    makeSettings();
    EXPECT_NE(settings->whitelistedApps().at(0).icon, nullptr) << "a running application has an icon too";
}

TEST_F(AutomationSettingsTest, AddingTrimsTheTextAndListsItUnsignedThroughTheURLScheme) {
    AutomationSettings& automation = makeSettings();
    std::vector<std::vector<AutomationSettings::WhitelistedApp>> heard;
    Subscription observing = automation.observeWhitelistedApps([&](const auto& apps) { heard.push_back(apps); });

    automation.addWhitelistedApp("  com.zulu.archiver \n");
    // Lets the announcement come back to the settings object that caused it, so that the single
    // callback counted below covers the reload as well.
    settle();
    EXPECT_THAT(shown(), ElementsAre("archive"));
    EXPECT_THAT(SettingsURIHandler::loadWhitelist(defaults), ElementsAre("com.zulu.archiver"));
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre("INFO Settings URI: Added com.zulu.archiver to whitelist (team: unsigned)"));
    EXPECT_FALSE(defaults.value("SettingsURISigningIdentities")) << "no team is recorded for a hand-made entry";
    EXPECT_EQ(announcements(), 1);
    EXPECT_EQ(heard.size(), 1u) << "the announcement's reload finds the list unchanged";

    // A duplicate and a text that is empty once trimmed are both dropped before anything is
    // stored. The log was last read above, so the empty result below covers just these two calls.
    automation.addWhitelistedApp("com.zulu.archiver");
    automation.addWhitelistedApp(" \t\n");
    settle();
    EXPECT_EQ(announcements(), 1);
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
    EXPECT_THAT(SettingsURIHandler::loadWhitelist(defaults), ElementsAre("com.zulu.archiver"));
}

TEST_F(AutomationSettingsTest, ObserversHearOnlyANewSequenceOfIdentifiers) {
    storeWhitelist({"com.example.later"});
    AutomationSettings& automation = makeSettings();
    int heard = 0;
    Subscription observing = automation.observeWhitelistedApps([&](const auto&) { ++heard; });
    EXPECT_EQ(automation.whitelistedApps().at(0).appName, std::nullopt);

    // Installing the application changes the name behind the identifier but not the identifier,
    // which is why the reload updates the entry without calling the observer.
    world.installApplication({"com.example.later", "Later", ""});
    automation.reloadWhitelistedApps();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(automation.whitelistedApps().at(0).appName, "Later") << "the new name replaces the old silently";

    // Goes past the settings object, so its list can only grow from one identifier to two by way
    // of the announcement.
    SettingsURIHandler::addToWhitelist("com.apple.Safari", "TEAM123456", notifications, defaults);
    settle();
    EXPECT_EQ(heard, 1) << "another writer's change arrives through the announcement";
    EXPECT_THAT(shown(), ElementsAre("Later", "Safari"));
}

TEST_F(AutomationSettingsTest, TheSwitchIsWrittenOnEveryAssignmentButObserversHearOnlyChanges) {
    defaults.set("SettingsURIEnabled", true);
    AutomationSettings& automation = makeSettings();
    EXPECT_TRUE(automation.isSettingsURIEnabled());
    test::ObservedValues<bool> heard(automation.observableSettingsURIEnabled());

    // The key is removed behind the object's back while its own value is still true. If the key is
    // there again after the equal assignment, the setter must have written it.
    defaults.remove("SettingsURIEnabled");
    automation.setSettingsURIEnabled(true);
    EXPECT_EQ(defaults.value("SettingsURIEnabled"), PlistValue(true)) << "an equal assignment writes the key again";
    EXPECT_THAT(heard.values(), IsEmpty());
    automation.setSettingsURIEnabled(false);
    EXPECT_THAT(heard.values(), ElementsAre(false));
    EXPECT_EQ(defaults.value("SettingsURIEnabled"), PlistValue(false));
}

TEST(AutomationSettingsIdentifiers, AValidIdentifierHasAPeriodAndNoBlankOnceTrimmed) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The rule looks only for a period and for blanks left after trimming: the outer blanks of the
    // second case go away, the inner one of "com.example app" does not, and a lone "." passes.
    for (const Case& c : {Case{"com.example.app", true}, Case{"  com.example.app\n", true}, Case{"example", false},
                          Case{"com.example app", false}, Case{"", false}, Case{"   ", false}, Case{".", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AutomationSettings::isValidBundleIdentifier(c.text), c.valid);
    }
}

// The URL scheme's own consent records a team; a later different team is recorded again.
TEST_F(AutomationSettingsTest, ATeamIsRecordedWhenItDiffersFromTheRecordedOne) {
    using SettingsURIHandler::addToWhitelist;
    // The first call adds the entry with its team, the second changes nothing, the third replaces
    // the team without adding the entry again, and the fourth, which names no team, leaves the
    // recorded one in place. That makes two log lines and two announcements for four calls.
    addToWhitelist("com.example.signed", "TEAMAAAAAA", notifications, defaults);
    addToWhitelist("com.example.signed", "TEAMAAAAAA", notifications, defaults);
    addToWhitelist("com.example.signed", "TEAMBBBBBB", notifications, defaults);
    addToWhitelist("com.example.signed", std::nullopt, notifications, defaults);
    settle();
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre("INFO Settings URI: Added com.example.signed to whitelist (team: TEAMAAAAAA)",
                            "INFO Settings URI: Recorded signing identity for com.example.signed (team: TEAMBBBBBB)"));
    EXPECT_EQ(announcements(), 2);
    EXPECT_EQ(SettingsURIHandler::loadSigningIdentities(defaults),
              (SettingsURIHandler::SigningIdentities{{"com.example.signed", "TEAMBBBBBB"}}));
    EXPECT_THAT(SettingsURIHandler::loadWhitelist(defaults), ElementsAre("com.example.signed"));
}

}  // namespace
}  // namespace vell
