/*
 * Checks what becomes of a failed automatic move: whether it is reported at all, what the log and
 * the saved report say, and whether the person is told by a notification or by a sheet on the
 * settings window. Expected failures stop at once. Others are saved each time but presented under
 * two limits, ten minutes for one item and half a minute between any two presentations. Tests pass
 * failures to the manager on a simulated bar, move the clock to cross those limits, then read log
 * lines, reports and delivered notifications.
 */
#include "Platform/Concurrency/CancellationError.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "Vell/ItemManager/MoveFailureReporter.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/FullDiskStandIn.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <QLabel>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Two items of one application on the simulated bar and the item manager that reports their failed moves.
class MoveFailureReportingTest : public ItemManagerAppTest {
protected:
    MoveFailureReportingTest() {
        for (const std::string name : {"b", "a"}) items[name] = addItem(owner, name);
        settle();
        // Drops the lines logged during setup, so that a test's first look sees just what its own
        // failures wrote.
        logLines.sinceLastLook();
    }

    // The window number comes from the simulated status item, while the source process is supplied
    // by the caller. Passing nullopt gives an item whose source is unknown.
    MenuBarItem item(const std::string& name, std::optional<ProcessID> source = 42) const {
        return itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), name,
                            windowOf(items.at(name)).number, 0},
                           source);
    }
    // This failure counts as unexpected, so tests use it wherever a report has to be made.
    static std::exception_ptr dropReverted(const MenuBarItem& item) {
        return std::make_exception_ptr(EventError(EventError::Kind::dropReverted, item));
    }
    // Waits for the report to finish, so log, files and notifications can be checked straight
    // after the call. The last argument is the wording that log lines put before "move of".
    void report(const MenuBarItem& failed, std::exception_ptr error) {
        finish(loop, manager.reportAutomaticMoveFailure(failed, std::nullopt, MenuBarSectionName::hidden,
                                                        std::move(error), "control-item ordering"));
    }
    // Names are sorted first, as directory order isn't fixed. An index beyond the saved reports
    // throws, which fails the test.
    std::string reportName(std::size_t index) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(reportLog.reportFolder())) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names.at(index);
    }

    const sim::Pid owner = launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
};

TEST_F(MoveFailureReportingTest, ExpectedFailuresAreToldApartFromReportedOnes) {
    const MenuBarItem slot = itemWithTag({MenuBarItemTag::Namespace::controlCenter(), "Item-1", 9, 0}, std::nullopt);
    // Differs from the slot above in its source alone, to show that the same tag is judged
    // differently once the source is known.
    const MenuBarItem resolvedSlot = itemWithTag({MenuBarItemTag::Namespace::controlCenter(), "Item-1", 9, 0}, 42);
    const MenuBarItem clock = itemWithTag(MenuBarItemTag::clock(), std::nullopt);
    using Kind = EventError::Kind;
    struct Case {
        std::string name;
        std::exception_ptr error;
        bool isExpected;
    };
    // An unmovable item is expected only when it is a Control Center slot without a source. The
    // clock has no source either and is still reported, so the missing source isn't enough by
    // itself. Errors of other types, such as the runtime_error, are reported as well.
    const std::vector<Case> cases = {
        {"cancelled", std::make_exception_ptr(CancellationError()), true},
        {"superseded", std::make_exception_ptr(EventError(Kind::moveSuperseded, item("a"))), true},
        {"busy", std::make_exception_ptr(EventError(Kind::moveEngineBusy, item("a"))), true},
        {"menu open", std::make_exception_ptr(EventError(Kind::menuTrackingActive, item("a"))), true},
        {"input pause", std::make_exception_ptr(EventError(Kind::inputPauseTimedOut, item("a"))), true},
        {"unsafe path", std::make_exception_ptr(EventError(Kind::unsafeMovePath, item("a"))), true},
        {"slot without source", std::make_exception_ptr(EventError(Kind::itemNotMovable, slot)), true},
        {"slot with source", std::make_exception_ptr(EventError(Kind::itemNotMovable, resolvedSlot)), false},
        {"fixed clock", std::make_exception_ptr(EventError(Kind::itemNotMovable, clock)), false},
        {"reverted", dropReverted(item("a")), false},
        {"timed out", std::make_exception_ptr(EventError(Kind::moveTimedOut, item("a"))), false},
        {"no source", std::make_exception_ptr(EventError(Kind::invalidEventSource)), false},
        {"other error", std::make_exception_ptr(std::runtime_error("disk on fire")), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MoveFailureReporter::isExpectedFailure(c.error), c.isExpected) << c.name;
    }
}

TEST_F(MoveFailureReportingTest, AnExpectedFailureLeavesNoLineReportOrStamp) {
    for (const auto& error : {std::make_exception_ptr(CancellationError()),
                              std::make_exception_ptr(EventError::moveSuperseded(item("a")))}) {
        report(item("a"), error);
    }
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
    EXPECT_THAT(reportLog.reports(), IsEmpty());
    EXPECT_THAT(world.deliveredNotifications(), IsEmpty());

    // No time has passed since the expected failures of the same item, so this one would be held
    // back if either of them had been recorded as a presentation.
    report(item("a"), dropReverted(item("a")));
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre(StartsWith("INFO Presenting the failed")))
        << "no stamp holds the next failure back";
}

TEST_F(MoveFailureReportingTest, FailuresArePresentedOncePerItemInTenMinutesAndOncePerHalfMinute) {
    // Taken before the first failure, so that later moments can be given as distances from the
    // first presentation.
    const ContinuousInstant start = ContinuousClock::now();
    report(item("a"), dropReverted(item("a")));
    const std::string description = item("a").logDescription();
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("INFO Presenting the failed control-item ordering move of " + description +
                            ": EventError.dropReverted(item: " + item("a").tag.description() +
                            "); report=" + reportName(0)));
    // Stops the test here if nothing was delivered, since taking the front of an empty list is
    // undefined.
    ASSERT_EQ(world.deliveredNotifications().size(), 1u);
    const sim::UserNotification& shown = world.deliveredNotifications().front();
    EXPECT_EQ(shown.identifier, "MoveFailed");
    EXPECT_EQ(shown.title, "Couldn't move " + item("a").displayName(workspace) + " right now.");
    EXPECT_EQ(shown.body, "EventError.dropReverted(item: " + item("a").tag.description() +
                              "). A diagnostic report was saved to " + reportLog.reportFolder().string() + ".");
    // The notification carries the full path of the report, whereas its text names just the
    // folder.
    EXPECT_EQ(shown.userInfo, (nlohmann::json{{"reportPath", (reportLog.reportFolder() / reportName(0)).string()}}));
    // Lets work that is still pending run before the request for permission is looked up.
    settle();
    EXPECT_TRUE(world.hasRequestedNotificationAuthorization(vellPid()));

    struct Step {
        Duration at;
        std::string name;
        std::string line;
    };
    // Each step meets one limit. At 10 s, b has never been presented but the half minute since a
    // isn't over; at 300 s that half minute is long past, yet a's own ten minutes still run.
    const std::vector<Step> steps = {
        {10s, "b", "DEBUG Saved but did not present the failed control-item ordering move of " +
                       item("b").logDescription() + "; another failure was presented 10 s ago; report="},
        {300s, "a", "DEBUG Saved but did not present another failed control-item ordering move of " + description +
                        "; that item was presented 300 s ago; report="},
    };
    for (const Step& step : steps) {
        // Steps are measured from the start, so the clock is moved by the remainder only: 10 s for
        // the first and 290 s for the second.
        time.advance(start + step.at - ContinuousClock::now());
        report(item(step.name), dropReverted(item(step.name)));
        EXPECT_THAT(logLines.sinceLastLook(), ElementsAre(StartsWith(step.line))) << step.name;
    }
    // The limits apply to presenting and not to saving: one report comes from the first failure
    // and one from each step, while the notifications stay at one.
    EXPECT_EQ(reportLog.reports().size(), 3u) << "every failure leaves its report";
    EXPECT_EQ(world.deliveredNotifications().size(), 1u);

    // Failures held back stamp nothing: b is presented 591 s after the first presentation, and a, past its own ten
    // minutes, is still held back within half a minute of b's.
    time.advance(start + 591s - ContinuousClock::now());
    report(item("b"), dropReverted(item("b")));
    // This brings a to 601 s after its own presentation, just past ten minutes, so that the 10 s
    // since b are the sole reason to hold it back.
    time.advance(10s);
    report(item("a"), dropReverted(item("a")));
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre(StartsWith("INFO Presenting the failed control-item ordering move of " +
                                       item("b").logDescription()),
                            AllOf(StartsWith("DEBUG Saved but did not present the failed control-item ordering move "
                                             "of " + description + "; another failure was presented 10 s ago"))));
    // Now 31 s have passed since b was presented. The half minute between presentations is over,
    // so only b's own stamp can hold this failure back.
    time.advance(21s);
    report(item("b"), dropReverted(item("b")));
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre(StartsWith("DEBUG Saved but did not present another failed control-item ordering move of " +
                                       item("b").logDescription() + "; that item was presented 31 s ago")))
        << "b's presentation stamped b";
}

TEST_F(MoveFailureReportingTest, AReportThatCannotBeWrittenIsLoggedAndTheFailureStillPresented) {
    const std::filesystem::path folder = reportLog.reportFolder();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool fullDisk;
    };
    // The two ways to fail lie at different points: in the first the folder can't be made, in the
    // second it exists and writing the file fails. Both must lead to the same log lines and
    // notification.
    const Case cases[] = {
        {"no folder can be made", [&] { writeFile(folder, "a file where the folder should be"); }, false},
        {"the folder is there, the disk is full", [&] { std::filesystem::create_directories(folder); }, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Clears whatever the case before left at this path, a file or a folder, and makes sure
        // the parent exists for the next arrangement.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder.parent_path());
        testCase.arrange();
        // Takes away the notification of the case before, so that the count of one below belongs
        // to this case.
        world.removeDeliveredNotifications(vellPid(), {"MoveFailed"});
        time.advance(601s);  // past the presentation of the case before
        {
            // The full disk is built inside the optional, only for the case that asks for it, and
            // ends with this block so that the checks after it run without it.
            const std::optional<FullDiskStandIn> fullDisk =
                testCase.fullDisk ? std::optional<FullDiskStandIn>(std::in_place) : std::nullopt;
            report(item("a"), dropReverted(item("a")));
        }
        const auto lines = logLines.sinceLastLook();
        // The order matters: the save is tried first and its error logged, then the failure is
        // presented with "not saved" in place of a file name.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_THAT(lines[0],
                    StartsWith("ERROR Could not save the diagnostic report for " + item("a").logDescription() + ": "));
        EXPECT_THAT(lines[1], AllOf(StartsWith("INFO Presenting the failed"), EndsWith("; report=not saved")));
        ASSERT_EQ(world.deliveredNotifications().size(), 1u);
        // Without a report the text leaves out the sentence about where it was saved, and the user
        // info is an empty object with no path.
        EXPECT_EQ(world.deliveredNotifications().front().body,
                  "EventError.dropReverted(item: " + item("a").tag.description() + ")");
        EXPECT_EQ(world.deliveredNotifications().front().userInfo, nlohmann::json::object());
        EXPECT_THAT(reportLog.reports(), IsEmpty());
    }
}

TEST_F(MoveFailureReportingTest, AVisibleSettingsWindowGetsAnAlertSheetInsteadOfANotification) {
    offscreenApplication();
    QWidget settings;
    // The failure is reported without handing over any window, so the test names this one and
    // shows it beforehand.
    settings.setObjectName("SettingsWindow");
    settings.show();
    report(item("a"), dropReverted(item("a")));
    auto* alert = settings.findChild<QWidget*>("alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->findChild<QLabel*>("alertMessage")->text().toStdString(),
              "Couldn't move " + item("a").displayName(workspace) + " right now.");
    // The error text comes first, then a blank line and the privacy note, which the alert gets
    // because it offers to save the report.
    EXPECT_THAT(alert->findChild<QLabel*>("alertInformativeText")->text().toStdString(),
                StartsWith("EventError.dropReverted(item: " + item("a").tag.description() + ")\n\nThe report retains"));
    EXPECT_THAT(world.deliveredNotifications(), IsEmpty());
    alert->close();

    settings.hide();
    // Passes the ten minutes since the sheet was presented; otherwise the second failure would be
    // held back and the missing notification would say nothing about the hidden window.
    time.advance(601s);
    report(item("a"), dropReverted(item("a")));
    EXPECT_EQ(world.deliveredNotifications().size(), 1u) << "a hidden settings window is no place for an alert";
}

TEST_F(MoveFailureReportingTest, AnApplysFailedMoveIsReportedOnlyWhenAutomaticAsWhatAskedForIt) {
    struct Case {
        const char* name;
        bool isAutomatic;
        ApplySource source;
        const char* requester;  // none: no report
    };
    // The first and last cases share a source and differ only in being automatic, which shows that
    // this flag decides whether there is a report and the source decides its wording.
    for (const Case& testCase : {Case{"chosen by the person", false, ApplySource::profile, nullptr},
                                 Case{"the saved order's", true, ApplySource::savedOrder, "the saved layout"},
                                 Case{"the active profile's", true, ApplySource::profile, "the active profile"}}) {
        SCOPED_TRACE(testCase.name);
        // Reports of earlier cases stay in the folder, so each case compares with the count it
        // started from.
        const std::size_t before = reportLog.reports().size();
        const ApplyRunState run{.source = testCase.source, .isAutomatic = testCase.isAutomatic};
        manager.profileLayoutApply().scheduleAutomaticMoveFailureReport(run, dropReverted(item("a")), item("a"),
                                                                        std::nullopt, MenuBarSectionName::hidden);
        // The call above only schedules the report, so pending work must run before the count
        // means anything. This also holds when no report is expected.
        settle();
        if (!testCase.requester) {
            EXPECT_EQ(reportLog.reports().size(), before);
            continue;
        }
        ASSERT_EQ(reportLog.reports().size(), before + 1);
        // The wording is different for each source, so a report left by an earlier case can't
        // satisfy this check.
        EXPECT_THAT(reportLog.reports(),
                    Contains(HasSubstr(std::string("Automatic move requested by ") + testCase.requester + ".")));
        time.advance(601s);
    }
}

TEST_F(MoveFailureReportingTest, ADetachedReportRunsOnlyWhileTheManagerLives) {
    manager.reportAutomaticMoveFailureDetached(item("a"), std::nullopt, std::nullopt, dropReverted(item("a")), "x");
    // A detached report gives the caller nothing to wait on, so the loop is run until the file
    // turns up.
    EXPECT_TRUE(runUntil(loop, [&] { return reportLog.reports().size() == 1; }));

    time.advance(601s);
    manager.reportAutomaticMoveFailureDetached(item("a"), std::nullopt, std::nullopt, dropReverted(item("a")), "x");
    // Done before the loop turns again, so the detached work finds its manager gone. From here on
    // the manager must not be used.
    managers.reset();
    // Absence can only be shown by waiting for a while. The count has to stay at the one report of
    // the first half for the full 200 ms.
    EXPECT_FALSE(runUntil(loop, [&] { return reportLog.reports().size() > 1; }, 200ms));
}

}  // namespace
}  // namespace vell::test
