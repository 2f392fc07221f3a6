/*
 * Builds the text report for a failed item move from a simulated bar and checks its wording,
 * section by section. The fixture supplies two items and a manager; a test changes the cache,
 * settings, saved layout or log, makes a failure, has the manager build the report, and looks up
 * lines by heading. Since a section ends at the first empty line, the reading helpers depend on
 * the blank line the report puts before each heading. The last tests call the report's static
 * functions directly, without a manager.
 */
#include "Platform/Host/Host.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using Report = MoveFailureDiagnosticReport;

// A newline at the end of the text gives no extra empty line here, so whether the report ends in
// one has to be checked on the text itself.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The lines after the heading "## <title>" up to the next empty line.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& title) {
    const auto heading = std::find(lines.begin(), lines.end(), "## " + title);
    // A missing heading gives one telling line instead of nothing. A test that expects an empty
    // section therefore fails when the section is absent, and the message names it.
    if (heading == lines.end()) return {"(no section " + title + ")"};
    return {heading + 1, std::find(heading + 1, lines.end(), "")};
}

// Two items of one application on the simulated bar, "a" left of "b", and the item manager whose failures the
// report describes.
class MoveFailureDiagnosticReportTest : public ItemManagerAppTest {
protected:
    MoveFailureDiagnosticReportTest() {
        // The order matters: "b" is added first and "a" then takes the place to its left.
        for (const std::string name : {"b", "a"}) items[name] = addItem(owner, name);
        settle();
    }

    MenuBarItem item(const std::string& name, std::optional<ProcessID> source = std::nullopt) const {
        // The title and window number go into the tag, and the live window, owner and bounds are
        // set on the item itself, so that the report can find it on the simulated bar. The bounds
        // are read without a check, so the window must exist.
        MenuBarItem item = itemWithTag(
            {MenuBarItemTag::Namespace::string("com.example.app"), name, windowOf(items.at(name)).number, 0}, source);
        item.windowID = windowOf(items.at(name)).number;
        item.ownerPID = owner;
        item.bounds = *bridging.cgsGetScreenRectForWindow(item.windowID);
        item.isOnScreen = true;
        return item;
    }
    std::vector<std::string> build(Report::Failure failure) {
        // Runs the asynchronous report to its end before any line is read.
        const Report report = finish(loop, manager.moveFailureReport(std::move(failure), reportLog.logger));
        EXPECT_EQ(report.text.back(), '\n');
        return linesOf(report.text);
    }
    Report::Failure failure(std::optional<MoveDestination> destination = std::nullopt,
                            std::optional<std::string> note = "Automatic move requested by tests.") const {
        // The error is carried as an exception pointer, and its item is built separately from the
        // failed item but from the same window, so both have the same tag.
        return {item("a"), std::move(destination), MenuBarSectionName::hidden,
                std::make_exception_ptr(EventError(EventError::Kind::dropReverted, item("a"))), std::move(note)};
    }

    // Members are initialised before the constructor's body runs, so the process exists by the
    // time the items are added for it.
    const sim::Pid owner = launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
};

TEST_F(MoveFailureDiagnosticReportTest, TheHeaderAndSectionsComeInOrderWithTheirFallbacks) {
    const auto lines = build(failure());
    // Stops the test here if the report is too short, since the lines below are read by index.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Vell move diagnostic report");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Generated: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << lines[1];
    EXPECT_EQ(lines[2], "");
    EXPECT_THAT(lines[3], StartsWith("This report intentionally retains installed-app identities"));
    std::vector<std::string> headings;
    // Starts at 1 because each heading is compared with the line before it.
    for (std::size_t index = 1; index < lines.size(); ++index) {
        if (lines[index].starts_with("## ")) {
            headings.push_back(lines[index]);
            EXPECT_EQ(lines[index - 1], "") << lines[index];
        }
    }
    EXPECT_THAT(headings,
                ElementsAre("## Environment", "## Failure", "## Displays", "## Settings",
                            "## Menu bar (cached sections, left to right)",
                            "## Menu bar (live enumeration, active space, source processes unresolved)",
                            "## Saved layout",
                            "## Recent log (categories: AppState, ControlItem, DisplaySettingsManager, EventTap, "
                            "LayoutBarContainer, LayoutBarItemView, LayoutBarPaddingView, Listener, MenuBarItem, "
                            "MenuBarItemManager, MenuBarItemSpacingManager, MenuBarManager, MouseHelpers, NSScreen, "
                            "Pellis.Connection, SourcePIDCache, StaleIdentifierLedger, WindowInfo; newest 800 "
                            "matching lines from a 2 MiB tail)"));
    // The test bundle has no version, build or commit: each reads "unknown" rather than stopping the program.
    EXPECT_THAT(section(lines, "Environment"),
                ElementsAre("Vell: unknown (unknown) commit unknown", "macOS: Version 26.0", "Hardware: unknown",
                            "Diagnostic logging: disabled"));
    // The heading is there with nothing under it: an absent section would have given one line.
    EXPECT_THAT(section(lines, "Saved layout"), IsEmpty());
    EXPECT_THAT(lines, Contains(StartsWith("## Recent log")));
    // The recent log is the last section, so with logging disabled and no file its two fallback
    // lines end the report.
    EXPECT_THAT(std::vector(lines.end() - 2, lines.end()),
                ElementsAre("Diagnostic logging is disabled; the most recent log file may predate this failure.",
                            "(no log file available)"));
}

TEST_F(MoveFailureDiagnosticReportTest, TheFailureSectionDescribesTheItemItsDestinationAndTheManager) {
    world.setHardwareModel("Mac15,6");
    // Sets the last move 2.5 seconds back, which the manager state line then gives with one
    // decimal.
    manager.moves().setLastMoveForTesting(ContinuousClock::now() - std::chrono::milliseconds(2500));
    // The first list is the visible section and the second the hidden one. The item is cached as
    // visible while the failure expected it hidden, so the report has to show both. The cached
    // copy has source 42 but the failed item has none, and the owner line follows the failed item.
    setCache({item("a", 42)}, {});
    const std::string a = item("a").tag.tagIdentifier() + " windowID=" + std::to_string(item("a").windowID);
    const Rect bBounds = *bridging.cgsGetScreenRectForWindow(item("b").windowID);
    const auto lines = build(failure(MoveDestination::rightOfItem(item("b"))));
    EXPECT_THAT(section(lines, "Environment"), Contains("Hardware: Mac15,6"));
    const auto failureLines = section(lines, "Failure");
    // The count is made up of the error, note, expected section and item lines, five lines of item
    // detail, the destination line, five more of detail for its item, the live bounds and the
    // manager state: 4 + 5 + 1 + 5 + 1 + 1 = 17.
    ASSERT_EQ(failureLines.size(), 17u) << ::testing::PrintToString(failureLines);
    EXPECT_EQ(failureLines[0], "Error: EventError.dropReverted(item: " + item("a").tag.description() + ")");
    EXPECT_EQ(failureLines[1], "Note: Automatic move requested by tests.");
    EXPECT_EQ(failureLines[2], "Expected section: hidden section");
    EXPECT_EQ(failureLines[3], "Item: " + item("a").logDescription());
    EXPECT_EQ(failureLines[4], "  identifier=" + a);
    EXPECT_THAT(failureLines[5], testing::EndsWith(" onScreen=true cachedSection=visible section"));
    EXPECT_THAT(failureLines[6],
                StartsWith("  owner=pid " + std::to_string(owner) + " (com.example.app) policy=regular source=unresolved"));
    EXPECT_EQ(failureLines[7], "  movability=movable provisionalIdentity=false systemClone=false canBeHidden=true "
                               "controlItem=false");
    EXPECT_EQ(failureLines[8], "  ownerUnresponsive=false sourceUnresponsive=n/a ledgerUnresponsive=false "
                               "ledgerBackoff=false moveTimeout=default");
    EXPECT_EQ(failureLines[9], "Destination: right of " + item("b").logDescription());
    // The second detail line of the destination's item, as index 5 is for the failed one. That
    // item was left out of the cache, so no section can be given.
    EXPECT_THAT(failureLines[11], testing::EndsWith(" cachedSection=not in cache"));
    // The bounds were read from the bridge before the report was built, and nothing moves in
    // between, so the two must agree.
    EXPECT_EQ(failureLines[15], "  liveBounds=" + Report::rectDescription(bBounds));
    EXPECT_EQ(failureLines[16], "Manager state: bulkApply=false profileApply=false resettingLayout=false "
                                "restoringOrder=false startupSettling=false controlItemsMissing=false lastMove=2.5 s ago");
}

TEST_F(MoveFailureDiagnosticReportTest, AFailureWithoutDestinationOrWithAnEmptyNoteSaysSo) {
    const auto lines = build(failure(std::nullopt, ""));
    const auto failureLines = section(lines, "Failure");
    // An empty note still gets its line, with nothing after the label; only a note that is absent
    // leaves the line out, as the second report shows.
    EXPECT_THAT(failureLines, Contains("Note: "));
    EXPECT_THAT(failureLines, Contains("Destination: not recorded by the caller (see the log excerpt)"));
    EXPECT_THAT(failureLines, Contains(StartsWith("Manager state: ")));
    // Live bounds belong to the destination's item, so without a destination there are none.
    EXPECT_THAT(failureLines, Not(Contains(StartsWith("  liveBounds="))));

    const auto withoutNote = section(build(failure(std::nullopt, std::nullopt)), "Failure");
    EXPECT_THAT(withoutNote, Not(Contains(StartsWith("Note:"))));
}

TEST_F(MoveFailureDiagnosticReportTest, ItemDetailsReadTheSystemSlotsAndLearnedTimeOuts) {
    // A generic slot of Control Center without a source process: nothing tells which application
    // it stands for, so it is not called movable.
    const MenuBarItem slot = itemWithTag({MenuBarItemTag::Namespace::controlCenter(), "Item-1", 9, 0}, std::nullopt);
    const MenuBarItem clock = itemWithTag(MenuBarItemTag::clock(), std::nullopt);
    // The time-out is learnt for the tag of "a" alone, so the other two cases must still read
    // "default".
    manager.moves().updateMoveOperationTimeout(std::chrono::milliseconds(350), item("a").tag);
    struct Case {
        std::string name;
        MenuBarItem item;
        std::string movability;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {"control center slot", slot,
         "  movability=Control Center generic slot with unresolved source PID; owning app unknown this cycle "
         "provisionalIdentity=true",
         "moveTimeout=default"},
        {"clock", clock, "  movability=static immovable system item provisionalIdentity=true", "moveTimeout=default"},
        {"learned time-out", item("a"), "  movability=movable provisionalIdentity=false", "moveTimeout=350 ms"},
    };
    for (const Case& c : cases) {
        // Calls the detail function directly with the manager's present state, so no whole report
        // is needed. Index 3 is the movability line and index 4 ends with the time-out.
        const auto lines = Report::itemDetailLines(c.item, manager.moveFailureReportState());
        ASSERT_EQ(lines.size(), 5u) << c.name;
        EXPECT_THAT(lines[3], StartsWith(c.movability)) << c.name;
        EXPECT_THAT(lines[4], testing::EndsWith(c.detail)) << c.name;
    }
}

TEST_F(MoveFailureDiagnosticReportTest, DisplaysSettingsAndMenuBarsReadAsStored) {
    // Three kinds of stored value are tried: a Boolean, a string and an integer. The first two are
    // printed as stored, as 1 and yes, while the integer 0 comes out as true. Keys never set read
    // "default", or false for the always-hidden section.
    defaults.set("discardStrayMoveEvents", PlistValue(true));
    defaults.set("ShowOnClick", PlistValue(std::string("yes")));
    defaults.set("postMoveEventsToWindowOwner", PlistValue(std::int64_t{0}));
    // The names contain a quote, a backslash and a line break. The break must be escaped in the
    // report, or one section's list would run over two lines. The hidden section is printed first
    // although it is set second.
    manager.layoutStore().savedSectionOrder().set(
        {{"visible", {"say \"hi\"", "back\\slash"}}, {"hidden", {"line\nbreak"}}});
    // One item in each of the two sections and no dividers, which is why both dividers are
    // reported as not found.
    setCache({item("a", 42)}, {item("b")});
    const auto lines = build(failure());

    const auto displays = section(lines, "Displays");
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_THAT(displays[0], StartsWith("[0] displayID=" + std::to_string(builtIn) + " frame=(x=0.0 y=0.0 w="));
    EXPECT_THAT(displays[0], HasSubstr(" scale=2.0 notch=(x="));
    EXPECT_THAT(displays[0], testing::EndsWith(" main=true activeMenuBar=true"));
    EXPECT_THAT(section(lines, "Settings"),
                ElementsAre("postMoveEventsToWindowOwner=true", "discardStrayMoveEvents=1",
                            "enableAlwaysHiddenSection=false", "useZelBar=default useZelBarOnlyOnNotchedDisplay=default",
                            "showOnClick=yes showOnHover=default"))
        << "a stored value that is no Boolean counts as true";
    EXPECT_THAT(section(lines, "Menu bar (cached sections, left to right)"),
                ElementsAre("displayID=1", "visible section (1):", "  " + Report::itemSummaryLine(item("a", 42)),
                            "hidden section (1):", "  " + Report::itemSummaryLine(item("b")),
                            "always-hidden section (0):", "hidden section divider: not found",
                            "always-hidden section divider: not found"));
    // This list comes from the bar itself, not from the cache set above, so it holds more than the
    // two cached items and leaves each source unresolved.
    const auto live = section(lines, "Menu bar (live enumeration, active space, source processes unresolved)");
    std::vector<double> minXs;
    for (const std::string& line : live) {
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(  \S+ windowID=\d+ minX=-?\d+\.\d width=\d+\.\d onScreen=\w+ source=unresolved( \[control item\])?)"))) << line;
        // Skips the five characters of "minX=" and lets the conversion stop at the blank after the
        // number. Negative positions are allowed, as for items pushed off the left edge.
        minXs.push_back(std::stod(line.substr(line.find("minX=") + 5)));
    }
    // Together the count and the order show that no item on the display is left out and that the
    // lines run from left to right.
    EXPECT_EQ(live.size(), world.itemsLeftToRight(builtIn).size());
    EXPECT_TRUE(std::ranges::is_sorted(minXs));
    EXPECT_THAT(section(lines, "Saved layout"),
                ElementsAre(R"(hidden: ["line\nbreak"])", R"(visible: ["say \"hi\"", "back\\slash"])"));
}

TEST_F(MoveFailureDiagnosticReportTest, TheRecentLogHoldsTheReportsCategoriesAndTheTextNoPersonalNames) {
    // The logger has to be enabled before the three entries are written, or the report would find
    // no log to quote.
    reportLog.logger->setEnabled(true);
    DiagLog("MenuBarItemManager", reportLog.logger).info("moving along");
    DiagLog("Unrelated", reportLog.logger).info("not for the report");
    DiagLog("EventTap", reportLog.logger).info("tapped");
    const UserAccount user = platform.host().currentUser();
    // Puts the home directory and the short user name into free text, the one part of the report a
    // caller words.
    const auto lines = build(failure(std::nullopt, "Seen in " + user.homeDirectory + "/Desktop by " + user.shortName));
    EXPECT_THAT(section(lines, "Environment"), Contains("Diagnostic logging: enabled"));
    const auto recent = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("## Recent log"); });
    ASSERT_NE(recent, lines.end());
    // Takes everything to the end of the text, as the log is the last section; its long heading is
    // matched by its beginning only.
    const std::vector<std::string> log(recent + 1, lines.end());
    ASSERT_GE(log.size(), 3u);
    EXPECT_THAT(log[0], StartsWith("File: "));
    // The entry of the unrelated category was written between these two, so their being neighbours
    // shows that it was left out and that the order of writing is kept.
    EXPECT_THAT(log[1], testing::EndsWith("[MenuBarItemManager] moving along"));
    EXPECT_THAT(log[2], testing::EndsWith("[EventTap] tapped"));
    EXPECT_THAT(log, Not(Contains(HasSubstr("not for the report"))));
    const auto note = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("Note: "); });
    ASSERT_NE(note, lines.end());
    // Both forms must be gone from the note: the full path and the name standing alone.
    EXPECT_THAT(*note, Not(HasSubstr(user.homeDirectory)));
    EXPECT_THAT(*note, Not(HasSubstr(" by " + user.shortName)));
}

TEST(MoveFailureDiagnosticReportLogTest, RecentLinesAreTheNewestEntriesOfTheReportsCategoriesOldestFirst) {
    // Only three entries qualify. The others fail in one way each: a continuation line without a
    // time, an empty line, a category the report does not use, a level in lower case, and two
    // blanks between date and time. The last entry has no newline after it and must still be
    // found.
    const std::string text =
        "2026-12-17 06:00:00.000 [INFO] [MenuBarItemManager] one\n"
        "  a continuation line\n"
        "\n"
        "2026-12-17 06:00:01.000 [DEBUG] [Unrelated] skipped\n"
        "2026-12-17 06:00:02.000 [info] [EventTap] lower-case level\n"
        "2026-12-17 06:00:03.000 [ERROR] [EventTap] two\n"
        "2026-12-17  06:00:04.000 [ERROR] [EventTap] two blanks\n"
        "2026-12-17 06:00:05.000 [WARNING] [Pellis.Connection] three";
    struct Case {
        std::int64_t limit;
        std::vector<std::string> endings;
    };
    // With a limit of 2 the oldest entry is dropped, and the two left stay oldest first. Zero and
    // a negative limit both give nothing instead of failing.
    const std::vector<Case> cases = {
        {800, {"] one", "] two", "] three"}},
        {2, {"] two", "] three"}},
        {0, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        const auto selected = Report::recentLogLines(text, c.limit);
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(selected.size(), c.endings.size()) << c.limit;
        for (std::size_t index = 0; index < selected.size(); ++index) {
            EXPECT_THAT(selected[index], testing::EndsWith(c.endings[index])) << c.limit;
        }
    }
    EXPECT_THAT(Report::recentLogLines("", 800), IsEmpty());
}

TEST(MoveFailureDiagnosticReportLogTest, TheLastEightHundredMatchingLinesOfALongTailAreKept) {
    std::string text;
    // The lines are numbered 0 to 999, so keeping the newest 800 drops 0 to 199 and leaves 200 as
    // the first.
    for (int index = 0; index < 1000; ++index) {
        text += "2026-12-17 06:00:00.000 [INFO] [MenuBarItem] line " + std::to_string(index) + "\n";
    }
    const auto selected = Report::recentLogLines(text, Report::kLogLineLimit);
    ASSERT_EQ(selected.size(), 800u);
    EXPECT_THAT(selected.front(), testing::EndsWith(" line 200"));
    EXPECT_THAT(selected.back(), testing::EndsWith(" line 999"));
}

TEST(MoveFailureDiagnosticReportFormatTest, FileNamesAndRectanglesHaveTheirFixedForms) {
    const WallInstant date = WallClock::now();
    const std::string name = Report::fileName(date);
    // The date has dashes, but the time is six digits without separators, so the name contains no
    // colon.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(Vell-move-diagnostic-\d{4}-\d\d-\d\d-\d{6}\.txt)"))) << name;
    // Rounds down to the whole second and adds 999 ms, the last millisecond with the same name.
    // Only whole seconds enter the name.
    EXPECT_EQ(Report::fileName(std::chrono::floor<std::chrono::seconds>(date) + std::chrono::milliseconds(999)),
              name) << "two reports in one second share a name";
    // The width 38.25 is held exactly in binary, so it is a true tie at one decimal; it goes to
    // the even digit and gives 38.2, not 38.3.
    EXPECT_EQ(Report::rectDescription(makeRect(12, 0, 38.25, 24)), "(x=12.0 y=0.0 w=38.2 h=24.0)");
}

}  // namespace
}  // namespace vell::test
