/*
 * Checks the folder that automatic reports are written to, working on real files in a temporary
 * folder. Writing makes missing folders and picks a free name, pruning removes the oldest reports
 * beyond a limit, and a name test decides which files count as reports at all. The tests compare
 * sorted folder listings before and after, and set file times by hand so that age doesn't depend
 * on how fast a test runs.
 */
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/FullDiskStandIn.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vell::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Report = MoveFailureDiagnosticReport;

// One name is used for every automatic write, so that a second write into the same folder has to
// deal with a collision.
constexpr const char* kReportName = "Vell-move-diagnostic-2026-12-17-061500.txt";

// Directory iteration has no promised order, so the names are sorted to make listings comparable.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// A report file dated `minutes` after a fixed moment.
void addFile(const fs::path& folder, const std::string& name, int minutes) {
    // The time is set after the content, since writing the file would replace it with the current
    // time.
    writeFile(folder / name, name);
    fs::last_write_time(folder / name, fs::file_time_type(std::chrono::hours(490'000)) + std::chrono::minutes(minutes));
}

// Names rise with the index, across days as well: 0 gives 2026-12-10-100000, 23 gives
// 2026-12-10-100023 and 24 gives 2026-12-11-100024. Order by name and order by age therefore agree
// for these files.
std::string reportName(int index) {
    return "Vell-move-diagnostic-2026-12-" + std::to_string(10 + index / 24) + "-" + std::to_string(100000 + index) +
           ".txt";
}

TEST(MoveFailureReportFolderTest, AutomaticWritesMakeTheFolderAndNeverOverwriteAReport) {
    TemporaryFolder root("report-folder");
    const fs::path folder = root.path() / "Logs" / "Diagnostics";
    const std::vector<std::string> texts = {"first\n", "second\n", "third\n"};
    std::vector<fs::path> written;
    // Neither Logs nor Diagnostics exists at the first write, so both levels have to be made. The
    // second and third writes find the name taken and get -2 and -3 before the extension.
    for (const std::string& text : texts) written.push_back(Report::writeAutomatically({text, kReportName}, folder));
    // The numbered names sort ahead of the plain one because '-' comes before '.' in ASCII.
    EXPECT_THAT(namesIn(folder), ElementsAre("Vell-move-diagnostic-2026-12-17-061500-2.txt",
                                             "Vell-move-diagnostic-2026-12-17-061500-3.txt", kReportName));
    // Each returned path must hold the text of its own call, which shows both that nothing was
    // overwritten and that the path names the file really written.
    for (std::size_t index = 0; index < texts.size(); ++index) EXPECT_EQ(readFile(written[index]), texts[index]);
    // A free name comes back unchanged; once it is taken, the number goes at the very end, as
    // there is no extension to put it before.
    EXPECT_EQ(Report::uniqueReportURL(folder, "notes"), folder / "notes");
    writeFile(folder / "notes", "");
    EXPECT_EQ(Report::uniqueReportURL(folder, "notes"), folder / "notes-2") << "a name without extension";
}

TEST(MoveFailureReportFolderTest, AFolderThatCannotBeMadeIsAnErrorAndNothingIsPruned) {
    TemporaryFolder root("report-folder");
    // A file in the place of the parent folder makes creating the folders below it fail.
    writeFile(root.path() / "Logs", "a file where a folder should be");
    EXPECT_ANY_THROW(Report::writeAutomatically({"text\n", kReportName}, root.path() / "Logs" / "Diagnostics"));

    EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"Logs"});
}

// The folder is there and full of reports, but the disk takes no more bytes: the write fails, leaves no part
// of the new report nor its temporary file, and the old reports all stay, as nothing was written to make room for.
TEST(MoveFailureReportFolderTest, AFailedWriteIntoAnExistingFolderIsAnErrorAndLeavesTheFolderAsItWas) {
    TemporaryFolder root("report-folder");
    const fs::path folder = root.path() / "Diagnostics";
    fs::create_directories(folder);
    // The folder is filled to exactly the number of reports that are kept, so pruning ahead of the
    // write, to make room for one more, would lose the oldest and show in the listing.
    for (int index = 0; index < Report::kKeptReports; ++index) addFile(folder, reportName(index), index);
    const std::vector<std::string> before = namesIn(folder);

    {
        // The full disk lasts only for this block, so the listing and the removal of the temporary
        // folder happen after it has ended.
        const FullDiskStandIn fullDisk;
        EXPECT_THROW(Report::writeAutomatically({"text\n", kReportName}, folder), std::system_error);
    }

    EXPECT_EQ(namesIn(folder), before);
}

TEST(MoveFailureReportFolderTest, PruningKeepsTheNewestReportsAndEverythingElse) {
    TemporaryFolder root("report-folder");
    const fs::path folder = root.path();
    std::vector<std::string> reports;
    for (int index = 0; index < 25; ++index) {
        reports.push_back(reportName(index));
        addFile(folder, reports.back(), index);
    }
    // Two reports of one moment: the greater name counts as the newer one.
    addFile(folder, "Vell-move-diagnostic-tie-a.txt", 5);
    addFile(folder, "Vell-move-diagnostic-tie-b.txt", 5);
    // Each of these misses the report pattern in its own way: a leading dot, another extension,
    // another prefix, or no likeness at all. They are dated before every report, so they would be
    // the first to go if age alone decided.
    const std::vector<std::string> others = {".Vell-move-diagnostic-hidden.txt", "Vell-move-diagnostic-notes.log",
                                             "Other-move-diagnostic-1.txt", "README.txt"};
    for (const std::string& other : others) addFile(folder, other, -100);

    Report::pruneReportFolder(folder, 20);

    // There are 27 reports and 20 may stay. Minutes 24 down to 6 fill 19 places, and the last goes
    // to the greatest name at minute 5, which is tie-b. Gone are tie-a and the reports with index
    // 0 to 5, seven in all.
    std::vector<std::string> expected(reports.begin() + 6, reports.end());
    expected.push_back("Vell-move-diagnostic-tie-b.txt");
    expected.insert(expected.end(), others.begin(), others.end());
    std::ranges::sort(expected);
    EXPECT_THAT(namesIn(folder), ElementsAreArray(expected));

    // A negative count acts like zero instead of wrapping round to a huge limit.
    Report::pruneReportFolder(folder, -3);
    std::vector<std::string> onlyOthers = others;
    std::ranges::sort(onlyOthers);
    EXPECT_THAT(namesIn(folder), ElementsAreArray(onlyOthers)) << "a negative count leaves no report";
    // Pruning a folder that doesn't exist must return quietly; an exception here would fail the
    // test.
    Report::pruneReportFolder(folder / "missing", 20);
}

TEST(MoveFailureReportFolderTest, OnlyTextFilesNamedLikeReportsCount) {
    struct Case {
        std::string name;
        bool isReport;
    };
    // Prefix and extension are both matched with case, and the extension must end the name. The
    // part between them may be empty.
    const std::vector<Case> cases = {
        {kReportName, true},
        {"Vell-move-diagnostic-.txt", true},
        {"Vell-move-diagnostic-x.TXT", false},
        {"Vell-move-diagnostic-x.txt.bak", false},
        {"vell-move-diagnostic-x.txt", false},
        {"Vell-diagnostic-x.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Report::isReportFileName(c.name), c.isReport) << c.name;
}

}  // namespace
}  // namespace vell::test
