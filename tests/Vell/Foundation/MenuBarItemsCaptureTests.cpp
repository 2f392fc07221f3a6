/*
 * Captures menu bar items from the simulated Mac and compares the pictures with what the simulator
 * says is there. The chain runs from the simulated world through a service and an in-process link
 * to the screen capture kit, and the capture code under test sits on top. One test takes all
 * visible items in a single picture and checks its size, the other takes each item alone and
 * checks its alpha pixel by pixel. Both also write PNG files.
 */
#include "Platform/Graphics/Png.h"
#include "Platform/Simulated/ScreenCapture/SimulatedScreenCaptureKit.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/Scenario.h"
#include "Vell/Foundation/ImageTransparency.h"
#include "Vell/Foundation/WindowCapture.h"
#include "tests/Simulator/WorldFixture.h"
#include "tests/Support/BuildTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vell {
namespace {

namespace fs = std::filesystem;

// The built-in MacBook scenario, captured the way the item image cache captures: ignoring framing, at the
// display's resolution. The pictures land in the build folder for a person to look at.
class MenuBarItemsCaptureTest : public sim::test::WorldTest {
protected:
    // The members below are built before this body runs, so the service and the link already exist
    // when the scenario fills the world.
    MenuBarItemsCaptureTest() { sim::loadScenario(world, sim::parseScenario(sim::defaultScenarioText())); }

    std::vector<const sim::StatusItem*> onScreenItems() const {
        std::vector<const sim::StatusItem*> items;
        for (const sim::StatusItem* item : world.itemsLeftToRight(world.activeMenuBarDisplay())) {
            if (world.windows().find(item->window)->onScreen) items.push_back(item);
        }
        return items;
    }

    // Without explicit bounds the picture spans the windows given, as the strip's width below
    // shows. The capture is asynchronous, and `run` waits for its result.
    ImageRef capture(std::vector<WindowID> windows) {
        return run(windowCapture.captureWindowsImageSCK(
            std::move(windows), std::nullopt,
            WindowImageOption::boundsIgnoreFraming | WindowImageOption::bestResolution));
    }

    static fs::path outputFolder() {
        const fs::path folder = test::buildTree() / "test-output" / "menu-bar-items";
        fs::create_directories(folder);
        return folder;
    }

    // Each of these refers to the one before it, so the order of declaration is also the order
    // they need; they are destroyed in reverse.
    sim::WorldService service{world};
    sim::LocalLink link{service, loop};
    SimulatedScreenCaptureKit kit{link};
    WindowCapture windowCapture{kit};
};

TEST_F(MenuBarItemsCaptureTest, CapturesTheItemsBesideTheNotchAsOnePicture) {
    const auto items = onScreenItems();
    // Stops the test early when the scenario shows too few items; `front` and `back` below also
    // need a list that is not empty.
    ASSERT_GE(items.size(), 5u);
    std::vector<WindowID> windows;
    for (const sim::StatusItem* item : items) windows.push_back(item->window);
    const ImageRef strip = capture(windows);
    ASSERT_TRUE(strip);
    const Rect first = world.windows().find(items.front()->window)->bounds;
    const Rect last = world.windows().find(items.back()->window)->bounds;
    // Bounds are in points and the picture has two pixels to a point; the height of 74 is 37
    // points at the same scale.
    EXPECT_EQ(strip->width(), std::lround((last.maxX() - first.minX()) * 2));
    EXPECT_EQ(strip->height(), 74);
    EXPECT_FALSE(isTransparent(strip, 0));
    writePng(outputFolder() / "items-beside-the-notch.png", *strip);
}

TEST_F(MenuBarItemsCaptureTest, EachItemCapturedAloneShowsItsOwnPixels) {
    for (const sim::StatusItem* item : onScreenItems()) {
        const ImageRef image = capture({item->window});
        ASSERT_TRUE(image) << item->autosaveName;
        const sim::ItemImage expected = world.itemWindowImage(item->id);
        ASSERT_EQ(image->width(), expected.width) << item->autosaveName;
        ASSERT_EQ(image->height(), expected.height) << item->autosaveName;
        // The expected bytes are four to a pixel, row by row: in an item 10 pixels wide, offset 52
        // is pixel 13, at column 3 of row 1. Only alpha, the fourth byte, is compared, and the
        // first mismatch ends the test instead of reporting thousands.
        for (std::size_t offset = 0; offset < expected.rgba.size(); offset += 4) {
            const int x = static_cast<int>(offset / 4) % expected.width;
            const int y = static_cast<int>(offset / 4) / expected.width;
            ASSERT_EQ(image->pixel(x, y).alpha, expected.rgba[offset + 3]) << item->autosaveName;
        }
        writePng(outputFolder() / (item->autosaveName + ".png"), *image);
    }
}

}  // namespace
}  // namespace vell
