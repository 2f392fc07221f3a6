/*
 * Runs the updater on feed files the test writes, with its own defaults and a simulated clock. A
 * check takes the feed address from the delegate, reads the file on the worker pool, and returns
 * to the main loop to tell the delegate and, where due, call one of the alert functions. The tests
 * record both ends, the delegate's calls in told and the alerts in shown, and compare their
 * contents in order. Checks need start() first and run one at a time, and automatic ones are timed
 * from the last check kept in the defaults. The final test opens the real alert instead of the
 * recorded one.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Updates/LocalFeedUpdater.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Answers as the test sets it and keeps what it was told, one line per call.
struct RecordingDelegate final : SoftwareUpdaterDelegate {
    std::optional<std::string> address;
    std::set<std::string> channels;
    // The answer given when the updater asks whether it may show an update that nobody asked for.
    bool showsScheduledUpdate = false;
    std::vector<std::string> told;

    bool shouldPromptForPermissionToCheckForUpdates() override { return false; }
    std::optional<std::string> feedURLString() override { return address; }
    std::set<std::string> allowedChannels() override { return channels; }
    void didNotFindUpdate() override { told.push_back("none"); }
    void didAbortWithError(const std::string& description) override { told.push_back("error: " + description); }
    void willScheduleUpdateCheckAfterDelay(Duration delay) override {
        // The cast cuts to whole minutes: a full day is noted as 1440, and any delay shorter than
        // a minute as 0.
        told.push_back("scheduled in " + std::to_string(std::chrono::duration_cast<std::chrono::minutes>(delay).count()) + " min");
    }
    bool supportsGentleScheduledUpdateReminders() override { return true; }
    bool shouldHandleShowingScheduledUpdate(const UpdateItem& update, bool immediateFocus) override {
        // The question mark sets this question apart from the later note of what was decided, so a
        // test can check that the question came first.
        told.push_back("show " + update.version + (immediateFocus ? " with focus?" : "?"));
        return showsScheduledUpdate;
    }
    void willHandleShowingUpdate(bool handle, const UpdateItem& update, bool userInitiated) override {
        told.push_back(std::string(handle ? "shows " : "leaves ") + update.version +
                       (userInitiated ? " (asked)" : " (unasked)"));
    }
    void didGiveUserAttentionToUpdate(const UpdateItem& update) override { told.push_back("attention " + update.version); }
};

// The updater on the simulated Mac, reading feeds from a folder of the test's own, its alerts recorded.
class LocalFeedUpdaterTest : public sim::test::SimulatedMacTest {
protected:
    // Runs after all members are built, so the folder's path is known; the updater meets the
    // address when it asks for it during a check.
    LocalFeedUpdaterTest() { delegate.address = feedAddress("feed.xml"); }

    std::string feedAddress(const std::string& name) const { return "file://" + (folder.path() / name).string(); }
    // The items go into the feed as they are, without escaping, and an empty string gives a valid
    // feed with no releases.
    void writeFeed(const std::string& items) const {
        test::writeFile(folder.path() / "feed.xml",
                        R"(<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)" + items +
                            "</channel></rss>");
    }
    // The short version gets a "v" in front, so a test can see which one was used: the delegate's
    // notes say 200 where the alert says v200.
    static std::string item(const std::string& version, const std::string& extra = "") {
        return "<item><sparkle:version>" + version + "</sparkle:version><sparkle:shortVersionString>v" + version +
               "</sparkle:shortVersionString>" + extra + "</item>";
    }
    // The functions hold this, so an updater made with them must not outlive the fixture. The one
    // for a found update returns whether the person wants to read the release notes.
    LocalFeedUpdater::Interface interface() {
        return {[this](const std::string& name, const std::string& version) { shown.push_back("up to date: " + name + " " + version); },
                [this](const std::string& name, const UpdateItem& update, const std::string& version) {
                    shown.push_back("found: " + name + " " + update.displayVersion + " over " + version);
                    return opensReleaseNotes;
                },
                [this](const std::string& description) { shown.push_back("error: " + description); }};
    }
    // Checks end on the main loop once the feed is read on the worker pool.
    void finishCheck() { settle(); }

    // The order of these members matters: defaults refers into standardDefaults, and the updater
    // is built last because it takes the delegate, the defaults and the bundle. It is therefore
    // also destroyed first.
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    const test::TemporaryFolder folder{"updates"};
    // Releases are compared with the bundle version 100, while alerts show the short version 1.0.
    const test::ResourceBundle bundle{{{"CFBundleName", test::ResourceBundle::string("Vell")},
                                       {"CFBundleVersion", test::ResourceBundle::string("100")},
                                       {"CFBundleShortVersionString", test::ResourceBundle::string("1.0")}}};
    RecordingDelegate delegate;
    std::vector<std::string> shown;
    bool opensReleaseNotes = false;
    LocalFeedUpdater updater{delegate, defaults, platform.host(), platform.workspace(), bundle.bundle(), interface()};
};

TEST_F(LocalFeedUpdaterTest, NothingIsCheckedBeforeTheStart) {
    writeFeed(item("200"));
    EXPECT_FALSE(updater.canCheckForUpdates().get());
    // Neither kind of check may start yet, though the feed holds a newer release, and the calls
    // are ignored without an error.
    updater.checkForUpdates();
    updater.checkForUpdatesInBackground();
    finishCheck();
    EXPECT_THAT(delegate.told, IsEmpty());
    EXPECT_THAT(shown, IsEmpty());
}

TEST_F(LocalFeedUpdaterTest, APersonsCheckReportsWhatItFoundAndRecordsTheTime) {
    updater.start();
    EXPECT_TRUE(updater.canCheckForUpdates().get());
    // Neither release is newer than the running 100, an equal version being no update.
    writeFeed(item("100") + item("90"));
    const WallInstant before = WallClock::now();
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates().get()) << "one check at a time";
    // Asked while the first check is still running, so it is dropped: one alert and one "none"
    // come out, not two.
    updater.checkForUpdates();
    finishCheck();
    EXPECT_THAT(shown, ElementsAre("up to date: Vell 1.0"));
    EXPECT_THAT(delegate.told, ElementsAre("none"));
    EXPECT_TRUE(updater.canCheckForUpdates().get());
    ASSERT_TRUE(updater.lastUpdateCheckDate().get());
    EXPECT_GE(*updater.lastUpdateCheckDate().get(), before);
    EXPECT_TRUE(defaults.dateValue("SULastCheckTime"));

    shown.clear();
    delegate.told.clear();
    writeFeed(item("200", "<sparkle:releaseNotesLink>https://example.com/notes</sparkle:releaseNotesLink>"));
    // The person's yes is what sends the release notes link to the workspace to be opened.
    opensReleaseNotes = true;
    updater.checkForUpdates();
    finishCheck();
    EXPECT_THAT(shown, ElementsAre("found: Vell v200 over 1.0"));
    EXPECT_THAT(delegate.told, ElementsAre("shows 200 (asked)", "attention 200"));
    EXPECT_THAT(world.openedURLs(), ElementsAre(::testing::Field(&sim::World::OpenedURL::url, "https://example.com/notes")));

    shown.clear();
    delegate.told.clear();
    // An address that is not a file is refused, and that is reported as an error rather than as
    // having found no update.
    delegate.address = "https://example.com/appcast.xml";
    updater.checkForUpdates();
    finishCheck();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], HasSubstr("is refused"));
    // The alert line without its "error: " prefix must equal what the delegate was told, so both
    // received the same words.
    EXPECT_THAT(delegate.told, ElementsAre("error: " + shown[0].substr(std::string("error: ").size())));
}

TEST_F(LocalFeedUpdaterTest, ABackgroundCheckSpeaksOnlyOfAnUpdateTheDelegateLetsItShow) {
    updater.start();
    const struct {
        const char* feed;
        bool delegateShows;
        std::vector<std::string> told;
        std::vector<std::string> shown;
    } cases[] = {
        {"", false, {"none"}, {}},
        {"<rss>", false, {}, {}},  // an error: told below by its prefix
        {"200", false, {"show 200 with focus?", "leaves 200 (unasked)"}, {}},
        {"200", true, {"show 200 with focus?", "shows 200 (unasked)", "attention 200"}, {"found: Vell v200 over 1.0"}},
    };
    for (const auto& testCase : cases) {
        delegate.told.clear();
        shown.clear();
        // Turned into a string so that the text is compared and not the pointers. This case writes
        // a broken file itself, since writeFeed would wrap it in a complete feed.
        if (std::string(testCase.feed) == "<rss>") {
            test::writeFile(folder.path() / "feed.xml", "<rss>");
        } else {
            writeFeed(*testCase.feed ? item(testCase.feed) : "");
        }
        delegate.showsScheduledUpdate = testCase.delegateShows;
        updater.checkForUpdatesInBackground();
        finishCheck();
        if (std::string(testCase.feed) == "<rss>") {
            ASSERT_EQ(delegate.told.size(), 1u);
            EXPECT_THAT(delegate.told[0], HasSubstr("error: The update feed cannot be read"));
        } else {
            EXPECT_EQ(delegate.told, testCase.told) << testCase.feed;
        }
        // Checked for the broken feed as well: a background check that fails tells the delegate
        // but shows the person nothing.
        EXPECT_EQ(shown, testCase.shown) << testCase.feed;
    }
}

TEST_F(LocalFeedUpdaterTest, TheAllowedChannelsDecideWhichReleasesCount) {
    updater.start();
    // Both releases belong to a channel, so with none allowed neither counts and 1.0 is up to
    // date. Allowing beta gives 200, and allowing both gives the higher, 300.
    writeFeed(item("300", "<sparkle:channel>alpha</sparkle:channel>") + item("200", "<sparkle:channel>beta</sparkle:channel>"));
    for (const auto& [channels, expected] : std::vector<std::pair<std::set<std::string>, std::string>>{
             {{}, "up to date: Vell 1.0"}, {{"beta"}, "found: Vell v200 over 1.0"}, {{"beta", "alpha"}, "found: Vell v300 over 1.0"}}) {
        shown.clear();
        delegate.channels = channels;
        updater.checkForUpdates();
        finishCheck();
        EXPECT_THAT(shown, ElementsAre(expected)) << channels.size();
    }
}

TEST_F(LocalFeedUpdaterTest, AutomaticChecksRunADayAfterTheLastWhileStarted) {
    writeFeed("");
    // The choice is stored at once, but a check is scheduled only after start().
    updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(defaults.boolValue("SUEnableAutomaticChecks").value_or(false));
    EXPECT_THAT(delegate.told, IsEmpty()) << "nothing is scheduled before the start";

    updater.start();
    EXPECT_THAT(delegate.told, ElementsAre("scheduled in 0 min")) << "never checked: at once";
    finishCheck();
    // The end of a check schedules the next one a day ahead, 24 times 60 being 1440 minutes.
    EXPECT_THAT(delegate.told, ElementsAre("scheduled in 0 min", "none", "scheduled in 1440 min"));
    EXPECT_THAT(shown, IsEmpty());

    delegate.told.clear();
    // One millisecond short of the day nothing may happen; the next millisecond completes it and
    // the check runs.
    time.advance(24h - 1ms);
    finishCheck();
    EXPECT_THAT(delegate.told, IsEmpty());
    time.advance(1ms);
    finishCheck();
    EXPECT_THAT(delegate.told, ElementsAre("none", "scheduled in 1440 min"));

    delegate.told.clear();
    // Switching off also cancels the check already scheduled, which two more days of simulated
    // time would otherwise have set off.
    updater.setAutomaticallyChecksForUpdates(false);
    time.advance(48h);
    finishCheck();
    EXPECT_THAT(delegate.told, IsEmpty());
}

TEST_F(LocalFeedUpdaterTest, TheNextAutomaticCheckCountsFromTheStoredLastCheck) {
    // Converted to the precision a stored date has. With the last check 23 hours ago and one due
    // every 24, an hour is left, hence the 60 minutes below.
    defaults.set("SULastCheckTime", PlistValue(std::chrono::time_point_cast<PlistDate::duration>(WallClock::now() - 23h)));
    defaults.set("SUEnableAutomaticChecks", PlistValue(true));
    defaults.set("SUFeedURL", PlistValue(std::string("https://old.example.com/appcast.xml")));
    {
        // A second updater on the same defaults, built after they are written, plays the part of a
        // program started again. The fixture's own updater is never started here and stays silent.
        LocalFeedUpdater restarted{delegate, defaults, platform.host(), platform.workspace(), bundle.bundle(), interface()};
        EXPECT_TRUE(restarted.lastUpdateCheckDate().get());
        restarted.clearFeedURLFromUserDefaults();
        EXPECT_FALSE(defaults.stringValue("SUFeedURL"));
        restarted.start();
        EXPECT_THAT(delegate.told, ElementsAre("scheduled in 60 min"));
        restarted.setAutomaticallyDownloadsUpdates(true);
        EXPECT_TRUE(restarted.automaticallyDownloadsUpdates());
    }
    settle();  // the scheduled check, cancelled, ends
    // Leaving the block destroyed the updater with its check still pending, so told keeps the one
    // scheduling note and no result joins it.
    EXPECT_EQ(delegate.told.size(), 1u);
}

TEST_F(LocalFeedUpdaterTest, ACheckOfAnUpdaterThatIsGoneEndsWithoutTouchingIt) {
    writeFeed(item("200"));
    {
        LocalFeedUpdater shortLived{delegate, defaults, platform.host(), platform.workspace(), bundle.bundle(), interface()};
        shortLived.start();
        // The updater goes out of scope before the main loop can deliver the result. The feed does
        // hold an update, so a late delivery would show in told or shown.
        shortLived.checkForUpdates();
    }
    finishCheck();
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_THAT(delegate.told, IsEmpty());
}

// What the person reads of a check that failed: that the update information could not be had and to try later;
// the error's own words, a developer's, are the delegate's.
TEST(LocalFeedUpdaterAlertsTest, AFailedCheckSaysWhatWentWrongAndWhatToDoInTheWordsOfAPerson) {
    test::offscreenApplication();
    QString message;
    QString information;
    // showError does not return until its alert is closed, so what reads and closes the alert must
    // be queued beforehand and run inside the alert's own loop.
    QTimer::singleShot(0, [&] {
        QWidget* alert = QApplication::activeModalWidget();
        ASSERT_NE(alert, nullptr);
        // The texts are copied out before the click, because the alert closes with it and its
        // labels cannot be relied on afterwards.
        message = alert->findChild<QLabel*>("alertMessage")->text();
        information = alert->findChild<QLabel*>("alertInformativeText")->text();
        // Closing the alert is what lets showError return; without the click the test would hang
        // here.
        alert->findChild<QPushButton*>("alertButton1")->click();
    });
    LocalFeedUpdater::alertInterface().showError(
        "The update feed address \"https://example.com/appcast.xml\" is refused: only file: URLs are read.");
    // The developer's sentence passed in, with its address, must not turn up in either text; the
    // person gets the same general wording instead.
    EXPECT_EQ(message, "Update Error!");
    EXPECT_EQ(information, "An error occurred in retrieving update information. Please try again later.");
}

}  // namespace
}  // namespace vell
