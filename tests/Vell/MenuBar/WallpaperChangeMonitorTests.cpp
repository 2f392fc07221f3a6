#include "Vell/MenuBar/WallpaperChangeMonitor.h"

#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// A monitor of an index file in a folder of the test's own, counting its reports.
class WallpaperChangeMonitorTest : public VirtualTimeFixture {
protected:
    WallpaperChangeMonitorTest() {
        write("first");
        monitor.onChange = [this] { ++reports; };
    }
    ~WallpaperChangeMonitorTest() override { monitor.stop(); }

    void write(const std::string& text) { std::ofstream(index) << text; }
    // Puts a new file in place, as an atomic write does.
    void replace(const std::string& text) {
        const auto staged = folder.path() / "Index.plist.new";
        std::ofstream(staged) << text;
        std::filesystem::rename(staged, index);
    }
    void pass(Duration duration) {
        time.runUntilIdle();
        time.advance(duration);
        time.runUntilIdle();
    }

    const TemporaryFolder folder{"Wallpaper"};
    const std::filesystem::path index = folder.path() / "Index.plist";
    CategoryLogLines lines{"WallpaperChangeMonitor"};
    WallpaperChangeMonitor monitor{index, 500ms};
    int reports = 0;
};

TEST_F(WallpaperChangeMonitorTest, WritesCloseTogetherAreReportedOnceAfterTheDebounce) {
    monitor.start();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Watching wallpaper index at " + index.string()));
    EXPECT_GE(monitor.fileDescriptor(), 0);
    write("second");
    pass(300ms);
    write("third");
    pass(400ms);
    EXPECT_EQ(reports, 0) << "the second write put the report off";
    pass(100ms);
    EXPECT_EQ(reports, 1);
    pass(5s);
    EXPECT_EQ(reports, 1);
}

TEST_F(WallpaperChangeMonitorTest, AReplacedFileIsOpenedAgainAndStillWatched) {
    monitor.start();
    lines.sinceLastLook();
    replace("second");
    pass(500ms);
    EXPECT_EQ(reports, 1);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Watching wallpaper index at " + index.string()));
    write("third");
    pass(500ms);
    EXPECT_EQ(reports, 2) << "the new file is the one watched";
}

TEST_F(WallpaperChangeMonitorTest, StoppingDropsThePendingReportAndTheFile) {
    monitor.start();
    write("second");
    time.runUntilIdle();
    monitor.stop();
    EXPECT_EQ(monitor.fileDescriptor(), -1);
    write("third");
    pass(5s);
    EXPECT_EQ(reports, 0);
}

TEST_F(WallpaperChangeMonitorTest, AMissingIndexIsReportedAndNotWatched) {
    std::filesystem::remove(index);
    monitor.start();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Wallpaper index not open-able at " + index.string() +
                                                   "; relying on periodic refresh"));
    EXPECT_EQ(monitor.fileDescriptor(), -1);
    write("appears");
    pass(5s);
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace vell::test
