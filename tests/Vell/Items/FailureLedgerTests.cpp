/*
 * Drives a MenuBarItemFailureLedger through failures, answers and relaunches, and checks which
 * items are marked or backing off, what the settings hold and what was logged. Marks are dated by
 * the wall clock and stored, so tests move that clock or store dates themselves; the back-off is
 * measured between continuous instants passed in by the test. A ledger reads the stored marks when
 * it is made, so they have to be in place before startLedger. The log is read piece by piece, and
 * a bare call to logged() sets aside the lines so far.
 */
#include "Vell/Items/MenuBarItemFailureLedger.h"

#include "Platform/Defaults/ReferenceDate.h"
#include "Vell/Items/MenuBarItem.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Namespace = MenuBarItemTag::Namespace;

constexpr std::chrono::days kDay{1};
// The keys are spelled out here, so renaming one in the ledger, which would leave marks already
// stored unread, makes these tests fail.
constexpr std::string_view kMarksKey = "UnresponsiveMenuBarItems";
constexpr std::string_view kMarksBuildKey = "UnresponsiveMenuBarItemsBuild";
// The build text of a process outside a bundle, as these tests run.
constexpr std::string_view kMarksTestBuild = "unknown/rule2";

// An application's items on a simulated Mac, the standard settings emptied, and the ledger's log lines kept.
class FailureLedgerTest : public test::ItemModelTest {
protected:
    // Made afresh, as at a launch of the application, after the previous ledger is gone.
    MenuBarItemFailureLedger& startLedger(const Bundle& bundle = Bundle::main()) {
        ledger_.reset();
        // The reference holds only until the next call, which destroys the ledger it names.
        return ledger_.emplace(defaults, bundle);
    }

    // One of the application's items, in a window of its own.
    MenuBarItem itemTitled(const std::string& title, sim::Pid owner) {
        WindowInfo window;
        // Each item gets a new window, even for a title used before, so a mark found again through
        // a second item shows that entries do not depend on the window.
        window.windowID = nextWindowID_++;
        window.ownerPID = owner;
        window.title = title;
        return reader.resolved(window, std::nullopt);
    }
    MenuBarItem itemTitled(const std::string& title) { return itemTitled(title, app); }

    static void fail(MenuBarItemFailureLedger& ledger, const MenuBarItem& item, int times, ContinuousInstant at,
                     bool isDefinitive = false) {
        // All the failures carry the same instant, so the back-off of the whole series can be
        // counted from it.
        for (int failure = 0; failure < times; ++failure) ledger.recordFailure(item, isDefinitive, at);
    }

    // The ledger's lines since the last look, as "LEVEL message".
    std::vector<std::string> logged() {
        std::vector<std::string> lines;
        const auto records = recorder_.records();
        // The position also moves past records of other categories, so each record is looked at
        // once however many calls are made.
        for (; recordsSeen_ < records.size(); ++recordsSeen_) {
            const auto& record = records[recordsSeen_];
            if (record.category != "MenuBarItemFailureLedger") continue;
            lines.push_back(std::string(logLevelName(record.level)) + " " + record.message);
        }
        return lines;
    }

    std::optional<PlistDictionary> storedMarks() const { return defaults.dictionaryValue(kMarksKey); }
    std::optional<std::string> storedBuild() const { return defaults.stringValue(kMarksBuildKey); }
    void store(std::string_view build, PlistDictionary marks) {
        defaults.set(kMarksBuildKey, std::string(build));
        defaults.set(kMarksKey, std::move(marks));
    }
    // Without the build text in the settings, any write of the ledger shows: it always writes that first.
    void forgetStoredBuild() { defaults.remove(kMarksBuildKey); }

    static double secondsAt(WallInstant date) { return secondsSinceReferenceDate(date); }
    static Bundle bundleWithBuild(const std::string& version) {
        const test::ResourceBundle bundle({{"CFBundleVersion", test::ResourceBundle::string(version)}});
        return bundle.bundle();
    }

    // Launched before the test body runs; its identifier gives the entries their
    // "com.example.app:" part.
    sim::Pid app = launch("com.example.app");

private:
    test::SystemLogRecorder recorder_;
    std::size_t recordsSeen_ = 0;
    WindowID nextWindowID_ = 900;
    // Declared last and so destroyed first, while the recorder and the settings in the base class
    // still exist.
    std::optional<MenuBarItemFailureLedger> ledger_;
};

TEST_F(FailureLedgerTest, AnotherBuildOrRuleDropsEveryStoredMark) {
    const struct {
        const char* description;
        std::optional<std::string> storedBuild;
        std::optional<std::string> bundleVersion;
        const char* line;
    } cases[] = {
        {"first launch", std::nullopt, "1402",
         "INFO Build changed (none -> 1402/rule2); dropping persisted failure marks"},
        {"new build", "1401/rule2", "1402",
         "INFO Build changed (1401/rule2 -> 1402/rule2); dropping persisted failure marks"},
        {"new rule", "1402/rule1", "1402",
         "INFO Build changed (1402/rule1 -> 1402/rule2); dropping persisted failure marks"},
        {"no build number", "1402/rule2", std::nullopt,
         "INFO Build changed (1402/rule2 -> unknown/rule2); dropping persisted failure marks"},
    };
    const MenuBarItem item = itemTitled("Clock");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        // The previous case left its build text behind, which would otherwise count as the stored
        // build of this one.
        standardDefaults.empty();
        // The mark is dated now, so age cannot be the reason it goes; only the differing build
        // text can.
        if (testCase.storedBuild) store(*testCase.storedBuild, {{"com.example.app:Clock", secondsAt(time.wallNow())}});
        // Without a version the main bundle stands in; this process runs outside a bundle, so its
        // build reads "unknown".
        const Bundle bundle = testCase.bundleVersion ? bundleWithBuild(*testCase.bundleVersion) : Bundle::main();

        auto& ledger = startLedger(bundle);

        EXPECT_THAT(logged(), ElementsAre(testCase.line));
        EXPECT_FALSE(ledger.isMarkedUnresponsive(item));
        EXPECT_EQ(storedMarks(), std::nullopt);
        // The new build text is stored at once, even though no marks are left to go with it, so
        // the next launch of this build finds no change.
        EXPECT_EQ(storedBuild(), testCase.bundleVersion.value_or("unknown") + "/rule2");
    }
}

TEST_F(FailureLedgerTest, MarksYoungerThanFourteenDaysSurviveARelaunchOfTheSameBuild) {
    const WallInstant now = time.wallNow();
    // The two dates lie on either side of the limit of 14 days. The build text matches, so age
    // alone decides.
    store(kMarksTestBuild, {{"com.example.app:Recent", secondsAt(now - 13 * kDay)},
                       {"com.example.app:Old", secondsAt(now - 15 * kDay)}});

    auto& ledger = startLedger();

    // Expired marks are dropped without a line, unlike those dropped for a new build.
    EXPECT_THAT(logged(), IsEmpty());
    EXPECT_EQ(storedMarks(), (PlistDictionary{{"com.example.app:Recent", secondsAt(now - 13 * kDay)}}))
        << "the old mark is gone from the settings as soon as the ledger loads";
    EXPECT_TRUE(ledger.isMarkedUnresponsive(itemTitled("Recent")));
    EXPECT_FALSE(ledger.isMarkedUnresponsive(itemTitled("Old")));
}

TEST_F(FailureLedgerTest, DatesNoClockCanHoldAreDroppedLikeExpiredOnes) {
    const double recent = secondsAt(time.wallNow() - kDay);
    // None of the other three values fits a clock's integer count, and converting them to one
    // would be undefined. 1e300 is finite, so a test for infinity and NaN alone would let it
    // through. The recent mark has to survive beside them.
    store(kMarksTestBuild, {{"com.example.app:Recent", recent},
                       {"com.example.app:Forever", std::numeric_limits<double>::infinity()},
                       {"com.example.app:FarFuture", 1e300},
                       {"com.example.app:Undefined", std::numeric_limits<double>::quiet_NaN()}});

    auto& ledger = startLedger();

    EXPECT_EQ(storedMarks(), (PlistDictionary{{"com.example.app:Recent", recent}}));
    EXPECT_FALSE(ledger.isMarkedUnresponsive(itemTitled("Forever")));
    EXPECT_FALSE(ledger.isMarkedUnresponsive(itemTitled("FarFuture")));
}

TEST_F(FailureLedgerTest, AStoredDictionaryWithAValueThatIsNotANumberIsIgnoredAndKeptUntilTheNextChange) {
    // The entry for Clock is valid and fresh by itself. That it is not marked below shows that one
    // value of the wrong type voids the whole dictionary, whereas an impossible date costs only
    // its own entry.
    const PlistDictionary damaged{{"com.example.app:Clock", secondsAt(time.wallNow())},
                                  {"com.example.app:Other", std::string("yesterday")}};
    store(kMarksTestBuild, damaged);

    auto& ledger = startLedger();
    const MenuBarItem clock = itemTitled("Clock");

    EXPECT_FALSE(ledger.isMarkedUnresponsive(clock));
    // Loading does not write the damaged dictionary back or remove it.
    EXPECT_EQ(storedMarks(), damaged);

    // The third failure sets a mark, and saving it replaces the whole dictionary, so the entry for
    // Other disappears as well.
    fail(ledger, clock, 3, time.continuousNow());
    EXPECT_EQ(storedMarks(), (PlistDictionary{{"com.example.app:Clock", secondsAt(time.wallNow())}}));
}

TEST_F(FailureLedgerTest, TheThirdTimeOutMarksAnApplicationsItemUntilItsBuildRelaunches) {
    auto& ledger = startLedger();
    // With empty settings the new ledger logs a change of build; that line is set aside here.
    logged();
    const MenuBarItem clock = itemTitled("Clock");

    for (int failure = 1; failure <= 2; ++failure) {
        ledger.recordFailure(clock, false, time.continuousNow());
        EXPECT_FALSE(ledger.isMarkedUnresponsive(clock)) << "after failure " << failure;
    }
    // Failures below the threshold of three leave no mark in the settings.
    EXPECT_EQ(storedMarks(), std::nullopt);
    ledger.recordFailure(clock, false, time.continuousNow());

    EXPECT_TRUE(ledger.isMarkedUnresponsive(clock));
    EXPECT_THAT(logged(),
                ElementsAre("DEBUG com.example.app:Clock failed 1 time(s); waiting for 3 before marking it",
                            "DEBUG com.example.app:Clock failed 2 time(s); waiting for 3 before marking it",
                            "INFO Marked com.example.app:Clock as unresponsive to synthetic events"));
    EXPECT_EQ(storedMarks(), (PlistDictionary{{"com.example.app:Clock", secondsAt(time.wallNow())}}));
    EXPECT_EQ(storedBuild(), kMarksTestBuild);

    // The relaunched ledger has only the settings to go by, so the mark must have been read back
    // from there. From here on the earlier reference is no longer valid.
    EXPECT_TRUE(startLedger().isMarkedUnresponsive(clock));
    EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(FailureLedgerTest, ItemsWhoseTitlesCarryChangingValuesShareOneEntry) {
    const sim::Pid lyrics = launch("ddddxxx.LyricsX");
    auto& ledger = startLedger();
    logged();
    const ContinuousInstant now = time.continuousNow();

    // For this application the entry's title part becomes "#", so three different titles add up to
    // three failures of one entry, and a fourth title that never failed is marked too.
    ledger.recordFailure(itemTitled("First line", lyrics), false, now);
    ledger.recordFailure(itemTitled("Second line", lyrics), false, now);
    ledger.recordFailure(itemTitled("Third line", lyrics), false, now);

    EXPECT_TRUE(ledger.isMarkedUnresponsive(itemTitled("Fourth line", lyrics)));
    EXPECT_TRUE(ledger.isBackingOff("ddddxxx.LyricsX:#", now + 89s)) << "three failures back off for 90 seconds";
    EXPECT_EQ(logged().back(), "INFO Marked ddddxxx.LyricsX:# as unresponsive to synthetic events");
}

TEST_F(FailureLedgerTest, FailuresThatCannotMarkStillLengthenTheBackoff) {
    const struct {
        const char* description;
        // Absent, the item keeps the namespace of its application; otherwise the tag is changed to
        // this one.
        std::optional<Namespace> owner;
        bool isDefinitive;
    } cases[] = {
        {"definitive failure of an application's item", std::nullopt, true},
        {"time-out of an item owned by a UUID", Namespace::uuid(UUID::random()), false},
        {"time-out of an item without owner", Namespace::null(), false},
    };
    auto& ledger = startLedger();
    logged();
    const ContinuousInstant now = time.continuousNow();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        ledger.removeAll();
        MenuBarItem item = itemTitled("Clock");
        if (testCase.owner) item.tag.namespace_ = *testCase.owner;

        // Five failures are more than the three that would mark a timed-out item of an
        // application, so it is the kind of failure or owner that prevents the mark. The back-off
        // still counts them all: 5 times 30 seconds is 150.
        fail(ledger, item, 5, now, testCase.isDefinitive);

        EXPECT_FALSE(ledger.isMarkedUnresponsive(item));
        EXPECT_TRUE(ledger.isBackingOff(item, now + 149s)) << "five failures back off for 150 seconds";
        EXPECT_FALSE(ledger.isBackingOff(item, now + 150s));
        // There is not even a line about waiting for the third failure, as none of these cases can
        // lead to a mark.
        EXPECT_THAT(logged(), IsEmpty());
        EXPECT_EQ(storedMarks(), std::nullopt);
    }
}

TEST_F(FailureLedgerTest, TheBackoffGrowsByThirtySecondsPerFailureUpToFiveMinutes) {
    const struct {
        int failures;
        std::chrono::seconds window;
    } cases[] = {{1, 30s}, {2, 60s}, {10, 300s}, {11, 300s}};
    auto& ledger = startLedger();
    const MenuBarItem clock = itemTitled("Clock");
    const ContinuousInstant failedAt = time.continuousNow();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.failures);
        // Every case uses the same item. Without this the second case would add its two failures
        // to the first one's and back off for 90 seconds instead of 60.
        ledger.removeAll();

        // Definitive failures never set a mark, so the back-off is seen by itself.
        fail(ledger, clock, testCase.failures, failedAt, true);

        // The end of the window is outside it: with one failure, 29 seconds later is still within
        // and 30 seconds later is not.
        EXPECT_TRUE(ledger.isBackingOff(clock, failedAt + testCase.window - 1s));
        EXPECT_FALSE(ledger.isBackingOff(clock, failedAt + testCase.window));
        // Asking by the entry's name must give the same answers as asking by the item.
        EXPECT_TRUE(ledger.isBackingOff("com.example.app:Clock", failedAt + testCase.window - 1s));
        EXPECT_FALSE(ledger.isBackingOff("com.example.app:Clock", failedAt + testCase.window));
        EXPECT_TRUE(ledger.isBackingOff(clock, failedAt - 1s)) << "an instant before the failure is within it";
    }
    // Another title of the same application is a separate entry and has no failures.
    EXPECT_FALSE(ledger.isBackingOff(itemTitled("Battery"), failedAt));
}

TEST_F(FailureLedgerTest, AFurtherFailureRefreshesTheMarkSilently) {
    auto& ledger = startLedger();
    const MenuBarItem clock = itemTitled("Clock");
    fail(ledger, clock, 3, time.continuousNow());
    logged();

    time.setWallTime(time.wallNow() + 10 * kDay);
    // The item is already marked, so this failure only moves the date of its mark forward by ten
    // days, in the settings too.
    ledger.recordFailure(clock, false, time.continuousNow());

    EXPECT_THAT(logged(), IsEmpty());
    EXPECT_EQ(storedMarks(), (PlistDictionary{{"com.example.app:Clock", secondsAt(time.wallNow())}}));
    // The mark is now 13 days old counted from the refresh. Had it kept its first date, it would
    // have passed the limit of 14 days.
    time.setWallTime(time.wallNow() + 13 * kDay);
    EXPECT_TRUE(ledger.isMarkedUnresponsive(clock)) << "23 days after it was first marked";
}

TEST_F(FailureLedgerTest, AMarkExpiresWhenLookedAtFourteenDaysAfterItWasSet) {
    auto& ledger = startLedger();
    const MenuBarItem clock = itemTitled("Clock");
    fail(ledger, clock, 3, time.continuousNow());
    const WallInstant markedAt = time.wallNow();

    // One second short of the limit the mark holds; at exactly 14 days it is gone.
    time.setWallTime(markedAt + 14 * kDay - 1s);
    EXPECT_TRUE(ledger.isMarkedUnresponsive(clock));
    EXPECT_TRUE(storedMarks().has_value());

    time.setWallTime(markedAt + 14 * kDay);
    // The lookup itself drops the expired mark and saves the change, so asking can write to the
    // settings.
    EXPECT_FALSE(ledger.isMarkedUnresponsive(clock));
    // With the last mark the key goes too, instead of staying as an empty dictionary, while the
    // build text remains.
    EXPECT_EQ(storedMarks(), std::nullopt);
    EXPECT_EQ(storedBuild(), kMarksTestBuild);
}

TEST_F(FailureLedgerTest, AnAnswerClearsAMarkWithALine) {
    auto& ledger = startLedger();
    const MenuBarItem clock = itemTitled("Clock");
    const ContinuousInstant now = time.continuousNow();
    fail(ledger, clock, 3, now);
    logged();

    ledger.recordResponse(clock);

    EXPECT_THAT(logged(), ElementsAre("INFO com.example.app:Clock answered again; cleared unresponsive mark"));
    EXPECT_FALSE(ledger.isMarkedUnresponsive(clock));
    // An answer ends the back-off as well, even at the very instant of the failures.
    EXPECT_FALSE(ledger.isBackingOff(clock, now));
    EXPECT_EQ(storedMarks(), std::nullopt);
    // Counting starts afresh: this would be the fourth failure, but the line says the first.
    ledger.recordFailure(clock, false, now);
    EXPECT_THAT(logged(), ElementsAre("DEBUG com.example.app:Clock failed 1 time(s); waiting for 3 before marking it"));
}

TEST_F(FailureLedgerTest, AnAnswerWithoutAMarkClearsSilentlyAndWritesNothing) {
    auto& ledger = startLedger();
    const MenuBarItem clock = itemTitled("Clock");
    const ContinuousInstant now = time.continuousNow();
    // Two failures start a back-off and a count but set no mark, so there is nothing stored for an
    // answer to clear.
    fail(ledger, clock, 2, now);
    logged();
    forgetStoredBuild();

    ledger.recordResponse(clock);

    EXPECT_THAT(logged(), IsEmpty());
    EXPECT_EQ(storedBuild(), std::nullopt);
    EXPECT_FALSE(ledger.isBackingOff(clock, now));
    // Had the two earlier failures been kept, this one would be the third and would set a mark.
    ledger.recordFailure(clock, false, now);
    EXPECT_THAT(logged(), ElementsAre("DEBUG com.example.app:Clock failed 1 time(s); waiting for 3 before marking it"));
}

TEST_F(FailureLedgerTest, RemovingAllWritesOnlyWhenThereWereMarks) {
    auto& ledger = startLedger();
    const MenuBarItem clock = itemTitled("Clock");
    const MenuBarItem battery = itemTitled("Battery");
    const ContinuousInstant now = time.continuousNow();
    // One failure short of a mark, so the removal has only counts in memory to clear.
    fail(ledger, clock, 2, now);
    forgetStoredBuild();

    ledger.removeAll();

    EXPECT_EQ(storedBuild(), std::nullopt) << "nothing written without marks";
    EXPECT_FALSE(ledger.isBackingOff(clock, now));

    // The third failure sets a mark, and saving it also brings back the build text forgotten
    // above.
    fail(ledger, battery, 3, now);
    logged();
    ledger.removeAll();

    // Unlike an answer that clears a mark, a removal of everything logs nothing.
    EXPECT_THAT(logged(), IsEmpty());
    EXPECT_FALSE(ledger.isMarkedUnresponsive(battery));
    EXPECT_FALSE(ledger.isBackingOff(battery, now));
    EXPECT_EQ(storedMarks(), std::nullopt);
    EXPECT_EQ(storedBuild(), kMarksTestBuild);
}

TEST_F(FailureLedgerTest, SettingsThatCannotBeWrittenLeaveTheLedgerWorkingForTheProcess) {
    // A domain whose file name the file system refuses.
    UserDefaults unwritable(std::string(300, 'x'));
    // Made directly because startLedger works on the fixture's settings, which can be written.
    MenuBarItemFailureLedger ledger(unwritable);
    const MenuBarItem clock = itemTitled("Clock");

    fail(ledger, clock, 3, time.continuousNow());

    // The mark is kept in memory even though saving it failed; the failure shows only as a line in
    // the log.
    EXPECT_TRUE(ledger.isMarkedUnresponsive(clock));
    EXPECT_THAT(logged(), Contains(StartsWith("ERROR Could not save failure marks: ")));
}

// An identifier the settings file cannot hold once escaped the call that recorded it.
TEST_F(FailureLedgerTest, AnIdentifierThatIsNotUtf8StaysMarkedForTheProcessOnly) {
    auto& ledger = startLedger();
    // The byte E9 would begin a sequence of three bytes in UTF-8, but the title ends there, so the
    // text is not valid.
    const MenuBarItem item = itemTitled("Caf\xe9");

    EXPECT_NO_THROW(fail(ledger, item, 3, time.continuousNow()));

    EXPECT_TRUE(ledger.isMarkedUnresponsive(item));
    // The mark holds only as long as this ledger does, since a relaunch would find nothing stored.
    EXPECT_EQ(storedMarks(), std::nullopt);
    EXPECT_THAT(logged(), Contains(StartsWith("ERROR Could not save failure marks: cannot store")));
}

// The system's distant past and future stored by someone else in the same domain once made every write fail and
// the ledger's constructor throw.
TEST_F(FailureLedgerTest, DatesAnywhereInTheDomainLeaveItWritable) {
    using namespace std::chrono;
    // A 64-bit count of nanoseconds since 1970 reaches only from about 1677 to 2262, so neither
    // date would fit in one.
    const PlistDate distantPast = sys_days{year{1} / 1 / 1};
    const PlistDate distantFuture = sys_days{year{4001} / 1 / 1};
    defaults.set("Dates", PlistArray{distantPast, distantFuture});

    auto& ledger = startLedger();
    fail(ledger, itemTitled("Clock"), 3, time.continuousNow());

    EXPECT_EQ(storedMarks(), (PlistDictionary{{"com.example.app:Clock", secondsAt(time.wallNow())}}));
    // Saving the marks must leave entries under other keys as they were, including dates this far
    // out.
    EXPECT_EQ(defaults.arrayValue("Dates"), (PlistArray{distantPast, distantFuture}));
}

}  // namespace
}  // namespace vell
