/*
 * Tests a monitor that watches the wallpaper index through an open descriptor and reports a change
 * once the file has been quiet for 500 ms. The fixture's tests change a real file with write,
 * replace or remove, then call pass to let the event in and move the virtual clock. They judge by
 * the count of reports, the descriptor, which is -1 when nothing is watched, and the log. A look
 * at the log covers the lines since the look before, so an earlier look also decides what the next
 * one sees.
 */
#include "Vell/MenuBar/WallpaperChangeMonitor.h"

#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// A monitor of the wallpaper index in a home folder of the test's own, counting its reports. The file events
// are the kernel's; the waits run in virtual time.
class WallpaperChangeMonitorTest : public VirtualTimeFixture {
protected:
    WallpaperChangeMonitorTest() {
        // The stream in write does not create folders, and a monitor started without a file does
        // not try again, so both must exist before a test calls start.
        std::filesystem::create_directories(index.parent_path());
        write("first");
        monitor->onChange = [this] { ++reports; };
    }

    // Rewrites the same file in place, so a descriptor already open on it goes on seeing the
    // changes.
    void write(const std::string& text) { std::ofstream(index) << text; }
    // Puts a new file in place, as an atomic save does.
    void replace(const std::string& text) {
        // Staged in the same folder so that the rename stays within one file system and swaps the
        // file in one step. A descriptor open on the old file does not follow to the new one.
        const auto staged = index.parent_path() / "Index.plist.new";
        std::ofstream(staged) << text;
        std::filesystem::rename(staged, index);
    }
    // The first run takes in the waiting file events at the present virtual time, so the debounce
    // starts before the clock moves; without it an event would be seen late and its report would
    // miss the duration. The last run carries out what has come due.
    void pass(Duration duration) {
        time.runUntilIdle();
        time.advance(duration);
        time.runUntilIdle();
    }
    std::string watchingLine() const { return "DEBUG Watching wallpaper index at " + index.string(); }
    std::string notOpenableLine() const {
        return "DEBUG Wallpaper index not open-able at " + index.string() + "; relying on periodic refresh";
    }

    const TemporaryHome home{"Wallpaper"};
    const std::filesystem::path index = home.root() / WallpaperChangeMonitor::kIndexRelativePath;
    CategoryLogLines lines{"WallpaperChangeMonitor"};
    // Optional so that a test can destroy the monitor while a report is pending.
    std::optional<WallpaperChangeMonitor> monitor{std::in_place, index, 500ms};
    int reports = 0;
};

// Another program may leave anything at the index's place: a FIFO held the start until a writer came, and with it
// the main thread.
TEST_F(WallpaperChangeMonitorTest, AFIFOOrAFolderAtTheIndexsPlaceIsWatchedWithoutWaitingAndNeverRead) {
    for (const bool isFIFO : {true, false}) {
        SCOPED_TRACE(isFIFO ? "a FIFO" : "a folder");
        std::filesystem::remove_all(index);
        ASSERT_EQ(isFIFO ? ::mkfifo(index.c_str(), 0600) : ::mkdir(index.c_str(), 0700), 0);
        // Opening a FIFO to read normally blocks until a writer opens it, so a monitor that waited
        // would hang the test here.
        monitor->start();
        EXPECT_THAT(lines.sinceLastLook(), ElementsAre(watchingLine()));
        EXPECT_GE(monitor->fileDescriptor(), 0);
        monitor->stop();
    }
    EXPECT_EQ(reports, 0);
}

TEST_F(WallpaperChangeMonitorTest, AWrittenReplacedAndDeletedIndexIsFollowedUntilItIsGone) {
    monitor->start();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(watchingLine()));
    write("second");
    pass(500ms);
    EXPECT_EQ(reports, 1);

    replace("third");
    // The clock stands still here, so the reopening may not wait for the debounce; the report
    // does.
    time.runUntilIdle();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(watchingLine())) << "the new file is opened at once";
    pass(500ms);
    EXPECT_EQ(reports, 2);
    write("fourth");
    pass(500ms);
    EXPECT_EQ(reports, 3) << "the new file is the one watched";

    std::filesystem::remove(index);
    time.runUntilIdle();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(notOpenableLine())) << "a reopening at once";
    // At 499 ms nothing has happened yet, and the next millisecond brings both the retry and the
    // report of the deletion.
    pass(499ms);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
    pass(1ms);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(notOpenableLine())) << "and one retry";
    EXPECT_EQ(reports, 4) << "the deletion is a change too";
    // The file returns after the retry has failed, so it stays unwatched and the descriptor
    // remains -1.
    write("back");
    pass(10s);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty()) << "no third try";
    EXPECT_EQ(reports, 4);
    EXPECT_EQ(monitor->fileDescriptor(), -1);
}

TEST_F(WallpaperChangeMonitorTest, EveryEventPutsTheReportOffByTheWholeDebounce) {
    monitor->start();
    write("second");
    pass(300ms);
    write("third");
    // The first write alone would be reported at 500 ms. The second, at 300 ms, moves that to 800
    // ms, so 799 ms is still silent.
    pass(499ms);
    EXPECT_EQ(reports, 0) << "the second write put the report off";
    pass(1ms);
    EXPECT_EQ(reports, 1);
    pass(5s);
    EXPECT_EQ(reports, 1);
}

TEST_F(WallpaperChangeMonitorTest, StartingWhileWatchingChangesNothing) {
    monitor->start();
    const int descriptor = monitor->fileDescriptor();
    // Drops the line of the first start, so that the look after the second start shows that one
    // alone.
    lines.sinceLastLook();
    monitor->start();
    EXPECT_EQ(monitor->fileDescriptor(), descriptor);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
    write("second");
    pass(500ms);
    EXPECT_EQ(reports, 1);
}

TEST_F(WallpaperChangeMonitorTest, AMissingIndexIsLoggedOnceAndNeverRetried) {
    // Missing from the start is not the same as deleted while watched: here there is no retry at
    // all, even once the file appears.
    std::filesystem::remove(index);
    monitor->start();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre(notOpenableLine()));
    EXPECT_EQ(monitor->fileDescriptor(), -1);
    write("appears");
    pass(5s);
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
    EXPECT_EQ(reports, 0);
}

TEST_F(WallpaperChangeMonitorTest, NoReportComesAfterStoppingOrDestruction) {
    monitor->start();
    write("second");
    // Lets the event in so that a report is already pending when stop is called; otherwise only an
    // unread event would be tested.
    time.runUntilIdle();
    monitor->stop();
    EXPECT_EQ(monitor->fileDescriptor(), -1);
    write("third");
    pass(5s);
    EXPECT_EQ(reports, 0) << "stopped";

    monitor->start();
    write("fourth");
    time.runUntilIdle();
    // The pending report must go with the monitor, since running it later would reach into a
    // destroyed object.
    monitor.reset();
    pass(5s);
    EXPECT_EQ(reports, 0) << "destroyed";
}

TEST_F(WallpaperChangeMonitorTest, WithoutAHandlerEventsAreAbsorbed) {
    // With no handler set, the monitor has to check before it calls, and must still reopen the
    // replaced file.
    monitor->onChange = nullptr;
    monitor->start();
    write("second");
    replace("third");
    pass(5s);
    EXPECT_GE(monitor->fileDescriptor(), 0) << "still watching the new file";
}

TEST(WallpaperIndexURLTest, IsWorkedOutOnceUnderTheHomeFolder) {
    // Asked before the other home is made, since the point is that the first answer is kept.
    const std::filesystem::path first = WallpaperChangeMonitor::defaultIndexURL();
    EXPECT_TRUE(first.string().ends_with(WallpaperChangeMonitor::kIndexRelativePath));
    const TemporaryHome otherHome{"WallpaperHome"};
    EXPECT_EQ(WallpaperChangeMonitor::defaultIndexURL(), first) << "a later home is not followed";
}

}  // namespace
}  // namespace vell::test
