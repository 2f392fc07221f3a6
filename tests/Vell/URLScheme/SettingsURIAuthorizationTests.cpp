/*
 * Checks how a sender's whitelist entry, together with the team recorded for it, decides whether
 * its requests pass, and how answering the alert or removing an entry changes what is stored. The
 * tests launch senders on the simulated Mac, act through the handler's functions on emptied
 * defaults, and read back the result, the two defaults keys and the log. Looking at the log
 * consumes it: each look covers just the lines since the one before, so looks have to stay next to
 * the step they judge. The alert is answered from a queue of button names that a test fills before
 * it asks.
 */
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/URLScheme/SettingsURIAuthorization.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/URLScheme/AlertAnswers.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Senders on the simulated Mac, whose code the Mac reports signed by the team of their scenario entry. The
// system log has no warning level: warnings reach it as errors.
class SettingsURIAuthorizationTest : public sim::test::SimulatedMacTest {
protected:
    // Starts a new process on every call, also for a bundle identifier launched before. The
    // process identifier is the one the simulated Mac gave, so a test can quit the sender through
    // it.
    SettingsURISender sender(const std::string& bundleIdentifier, std::optional<std::string> team) {
        const sim::Pid pid = world.launch({.bundleIdentifier = bundleIdentifier, .name = "Sender",
                                           .teamIdentifier = std::move(team)});
        return {bundleIdentifier, pid};
    }
    // Lists a sender without any alert, then discards the lines that adding it logged, so that the
    // test's next look starts with its own steps.
    void whitelist(const std::string& bundleIdentifier, std::optional<std::string> team) {
        SettingsURIHandler::addToWhitelist(bundleIdentifier, std::move(team), center, defaults);
        lines.sinceLastLook();
    }
    bool isAuthorized(const SettingsURISender& sender) {
        return SettingsURIHandler::isAuthorized(sender, platform.workspace(), defaults);
    }
    // Asks, and answers the alert as the test said; the answer the request got.
    std::optional<bool> requestAuthorization(const SettingsURISender& sender) {
        // Empty means no answer yet, which a plain bool could not tell from a denial. The first
        // check below therefore fails on an early "no" as well as on an early "yes".
        std::optional<bool> allowed;
        // The callback writes to a local variable by reference, so it has to run before this
        // method returns; answering the alert below is what runs it. Exactly one alert is
        // expected: a request that shows none gives a count of 0 and fails.
        SettingsURIHandler::requestAuthorization(sender, platform.workspace(), center, defaults,
                                                 [&allowed](bool answer) { allowed = answer; });
        EXPECT_FALSE(allowed) << "answered before the person did";
        EXPECT_EQ(alerts.answerAll(), 1);
        return allowed;
    }

    // Has to be declared before the reference that is taken from it, since members are initialised
    // in the order of their declaration.
    vell::test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    NotificationCenter center{loop};
    test::CategoryLogLines lines{"SettingsURIHandler"};
    test::AlertAnswers alerts;
};

// The cases pair the team recorded at listing with the team the sender runs with now. Being listed
// is not enough: both must be equal, or both absent. Gaining a signature is refused just as losing
// one is.
TEST_F(SettingsURIAuthorizationTest, AWhitelistedSenderPassesOnlyWhileItIsSignedAsWhenItWasAllowed) {
    // `recorded` has no effect when `listed` is false, as nothing is then written for the sender.
    struct Case {
        const char* name;
        bool listed;
        std::optional<std::string> recorded;
        std::optional<std::string> current;
        bool authorized;
        std::vector<std::string> lines;
    };
    const std::string id = "com.example.sender";
    const Case cases[] = {
        {"not listed", false, std::nullopt, std::nullopt, false, {"DEBUG Settings URI: Unauthorized request from " + id}},
        {"listed unsigned, still unsigned", true, std::nullopt, std::nullopt, true,
         {"DEBUG Settings URI: No team identifier found for " + id, "DEBUG Settings URI: Authorized request from " + id}},
        {"listed unsigned, now signed", true, std::nullopt, "TEAM1", false,
         {"ERROR Settings URI: App " + id + " is now signed but was authorized as unsigned",
          "ERROR Settings URI: Code signature mismatch for " + id}},
        {"same team", true, "TEAM1", "TEAM1", true, {"DEBUG Settings URI: Authorized request from " + id}},
        {"another team", true, "TEAM1", "TEAM2", false, {"ERROR Settings URI: Code signature mismatch for " + id}},
        {"team recorded, now unsigned", true, "TEAM1", std::nullopt, false,
         {"DEBUG Settings URI: No team identifier found for " + id,
          "ERROR Settings URI: App " + id + " is unsigned but was authorized with team ID",
          "ERROR Settings URI: Code signature mismatch for " + id}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // All cases share one bundle identifier, so both keys are cleared; otherwise the "TEAM1"
        // of one case could still be on record in the next.
        defaults.remove("SettingsURIWhitelist");
        defaults.remove("SettingsURISigningIdentities");
        if (testCase.listed) whitelist(id, testCase.recorded);
        const SettingsURISender from = sender(id, testCase.current);
        EXPECT_EQ(isAuthorized(from), testCase.authorized);
        EXPECT_THAT(lines.sinceLastLook(), ElementsAreArray(testCase.lines));
        // Leaves no process with this identifier and the old team running beside the one the next
        // case launches.
        world.quit(from.processIdentifier);
    }
}

// An unreadable signature must not count as "unsigned". The entry was listed without a team, so
// treating the failed lookup as a missing team would make the two match and let the request pass.
TEST_F(SettingsURIAuthorizationTest, ASenderWhoseCodeCannotBeReadIsRefusedAndAnEmptyIdentifierIsNoSender) {
    whitelist("com.example.gone", std::nullopt);
    const SettingsURISender gone = sender("com.example.gone", std::nullopt);
    // Quitting after the launch leaves a sender whose process identifier no longer belongs to a
    // running process, which makes the signing lookup fail.
    world.quit(gone.processIdentifier);
    EXPECT_FALSE(isAuthorized(gone));
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("DEBUG Settings URI: Failed to get signing info for com.example.gone: -67065",
                            "ERROR Settings URI: Cannot read the signing identity of com.example.gone; refusing "
                            "unsigned legacy entry",
                            "ERROR Settings URI: Code signature mismatch for com.example.gone"));
    // The single line is about the missing identifier, not the "Unauthorized request" line of an
    // unlisted sender: the empty identifier is turned away on its own account.
    EXPECT_FALSE(isAuthorized({"", 1}));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("ERROR Settings URI: No sender bundle ID provided"));
}

TEST_F(SettingsURIAuthorizationTest, AllowingRecordsTheTeamTheSenderRunsWithAndDenyingChangesNothing) {
    const SettingsURISender signedSender = sender("com.example.signed", "TEAM1");
    // Taken from the front: the first request is denied with the second button, the next one
    // allowed with the first button.
    alerts.buttons = {"alertButton2", "alertButton1"};
    EXPECT_EQ(requestAuthorization(signedSender), false);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Settings URI: User denied com.example.signed"));
    // A denial leaves no entry behind, which is why the same sender can be asked about again
    // below.
    EXPECT_THAT(SettingsURIHandler::loadWhitelist(defaults), IsEmpty());

    EXPECT_EQ(requestAuthorization(signedSender), true);
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("INFO Settings URI: User authorized com.example.signed (team: TEAM1)",
                            "INFO Settings URI: Added com.example.signed to whitelist (team: TEAM1)"));
    EXPECT_THAT(SettingsURIHandler::loadWhitelist(defaults), ElementsAre("com.example.signed"));
    EXPECT_EQ(SettingsURIHandler::loadSigningIdentities(defaults).at("com.example.signed"), "TEAM1");
    // Both requests brought up an alert, the denied one too. The size is asserted because the
    // lines below index the second alert.
    ASSERT_EQ(alerts.shown.size(), 2u);
    // The alert shows the name the process was launched with, not its bundle identifier.
    EXPECT_EQ(alerts.shown[1].message, "Allow \"Sender\" to control Vell settings?");
    EXPECT_THAT(alerts.shown[1].informativeText, ::testing::EndsWith("\n\nSigned by: TEAM1"));
    EXPECT_TRUE(isAuthorized(signedSender)) << "later requests pass without asking";
}

TEST_F(SettingsURIAuthorizationTest, TheAlertWarnsOfAnUnsignedSenderAndAllowingListsItUnsigned) {
    const SettingsURISender unsignedSender = sender("com.example.unsigned", std::nullopt);
    alerts.buttons = {"alertButton1"};
    EXPECT_EQ(requestAuthorization(unsignedSender), true);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_THAT(alerts.shown[0].informativeText, ::testing::EndsWith("\n\nWarning: This app is not code-signed."));
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("DEBUG Settings URI: No team identifier found for com.example.unsigned",
                            "INFO Settings URI: User authorized com.example.unsigned (team: unsigned)",
                            "INFO Settings URI: Added com.example.unsigned to whitelist (team: unsigned)"));
    // Being unsigned is stored as a whitelist entry with no team beside it, not as a team called
    // "unsigned"; that word appears in the log alone.
    EXPECT_TRUE(SettingsURIHandler::loadSigningIdentities(defaults).empty());
}

TEST_F(SettingsURIAuthorizationTest, RemovingForgetsTheSenderAndItsTeamAndAlwaysRewritesBothKeys) {
    int changes = 0;
    // The subscription is kept in a variable so that it lasts to the end of the test; the count
    // covers additions and removals alike.
    const Subscription heard = center.notifications(std::string(notificationNames::settingsURIWhitelistDidChange))
                                   .sink([&](const Notification&) { ++changes; });
    whitelist("com.example.kept", "TEAM1");
    whitelist("com.example.gone", "TEAM2");
    // Lets the notifications of the two additions arrive before the count goes back to 0, so that
    // the final count belongs to the removals alone.
    settle();
    changes = 0;

    SettingsURIHandler::removeFromWhitelist("com.example.gone", center, defaults);
    EXPECT_THAT(SettingsURIHandler::loadWhitelist(defaults), ElementsAre("com.example.kept"));
    EXPECT_EQ(SettingsURIHandler::loadSigningIdentities(defaults),
              (SettingsURIHandler::SigningIdentities{{"com.example.kept", "TEAM1"}}));

    // Sets up the worst starting point: a list holding a number instead of identifiers, and no
    // record of teams at all.
    defaults.set("SettingsURIWhitelist", PlistArray{PlistValue(std::int64_t{3})});
    defaults.remove("SettingsURISigningIdentities");
    // The sender was never listed, yet removing it still writes both keys: the list becomes an
    // empty array and the teams the two bytes of an empty JSON object.
    SettingsURIHandler::removeFromWhitelist("com.example.never", center, defaults);
    EXPECT_EQ(defaults.value("SettingsURIWhitelist"), PlistValue(PlistArray{})) << "a list of anything else is rewritten";
    EXPECT_EQ(defaults.value("SettingsURISigningIdentities"), PlistValue(PlistData{'{', '}'}));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Settings URI: Removed com.example.gone from whitelist",
                                                   "INFO Settings URI: Removed com.example.never from whitelist"));
    settle();
    // One notification per removal, 2 in all, including the one that had nothing to remove.
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace vell
