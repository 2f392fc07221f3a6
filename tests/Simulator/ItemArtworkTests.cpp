/*
 * Checks the pictures the simulator draws: glyphs, application icons, item windows and the whole
 * menu bar. Sizes are given in points and images in pixels, so at scale 2 every length doubles.
 * The tests mostly compare images with each other or look for pixels that are not clear, and give
 * exact colours only for the icon's tile and the notch.
 */
#include "Simulator/Model/ItemArtwork.h"
#include "Simulator/Model/MenuBarRenderer.h"
#include "tests/Simulator/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vell::sim::test {
namespace {

bool hasInk(const ItemImage& image) {
    // Pixels are four bytes, RGBA, so starting at 3 and stepping by 4 visits the alpha bytes
    // alone.
    for (std::size_t index = 3; index < image.rgba.size(); index += 4) {
        if (image.rgba[index] != 0) return true;
    }
    return false;
}

std::array<std::uint8_t, 4> pixelAt(const ItemImage& image, int x, int y) {
    // Rows follow one another without padding. Nothing checks the range, so x and y must lie
    // inside the image.
    const auto* pixel = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

TEST(ItemArtwork, AGlyphIsASixteenPointIconThatDependsOnlyOnItsText) {
    const ItemImage wifi = paintGlyph("W", 2);
    EXPECT_EQ(wifi.width, 32);
    EXPECT_EQ(wifi.height, 32);
    EXPECT_EQ(wifi.pointSize(), (Size{16, 16}));
    EXPECT_TRUE(hasInk(wifi));
    EXPECT_EQ(wifi, paintGlyph("W", 2));
    EXPECT_NE(wifi, paintGlyph("B", 2));
    EXPECT_EQ(paintGlyph("w", 2), wifi) << "lower case is drawn as upper case";
    EXPECT_EQ(paintGlyph("W", 1).width, 16);
}

// An application's icon carries its own light background, as a real one does: its glyph's dark ink stays readable
// on the dark glass of a panel; around the tile's rounded corners it stays clear.
TEST(ItemArtwork, AnApplicationsIconIsItsGlyphOnAnOpaqueLightTile) {
    const ItemImage icon = paintApplicationIcon("Control Center", 2);
    EXPECT_EQ(icon.pointSize(), (Size{16, 16}));
    // At scale 2 this pixel lies 1.5 points in from the left edge and halfway down, away from the
    // rounded corners.
    EXPECT_EQ(pixelAt(icon, 3, 16), (std::array<std::uint8_t, 4>{246, 246, 248, 255})) << "inside the outline";
    EXPECT_EQ(pixelAt(icon, 0, 0)[3], 0) << "beyond the rounded corner";
    EXPECT_TRUE(hasInk(icon));
    EXPECT_EQ(icon, paintApplicationIcon("Control Center", 2));
    EXPECT_NE(icon, paintApplicationIcon("Dropbox", 2));
}

TEST(ItemArtwork, DefaultGlyphTextIsTheFirstLetterOfTheLastNamePart) {
    EXPECT_EQ(defaultGlyphText("com.apple.menuextra.wifi"), "W");
    EXPECT_EQ(defaultGlyphText("Item-0"), "I");
    // Nothing follows the last dot, so a question mark stands in for the letter.
    EXPECT_EQ(defaultGlyphText("trailing."), "?");
}

class ItemImageTest : public WorldTest {
protected:
    DisplayID display = world.attachDisplay(macBookDisplay());
    Pid app = launch("com.example.app");
};

TEST_F(ItemImageTest, AnItemWindowShowsItsButtonAndChangesWithIt) {
    StatusItemDescription description;
    description.autosaveName = "com.example.app.status";
    description.title = "12%";
    const auto item = world.createStatusItem(app, description);
    const ItemImage before = world.itemWindowImage(item);
    // The display draws two pixels to the point, so the frame's width in points is doubled.
    EXPECT_EQ(before.width, static_cast<int>(frameOf(item).width() * 2));
    EXPECT_EQ(before.height, 37 * 2);
    EXPECT_TRUE(hasInk(before));
    EXPECT_EQ(before, world.itemWindowImage(item));

    world.setGlyph(item, "Q");
    EXPECT_NE(world.itemWindowImage(item), before);

    // The button is copied and only its alpha changed, so its glyph and title are still there to
    // be drawn.
    StatusButton faded = world.statusItem(item)->button;
    faded.alpha = 0;
    world.setButton(item, faded);
    EXPECT_FALSE(hasInk(world.itemWindowImage(item))) << "a transparent button draws nothing";
}

TEST_F(ItemImageTest, TheMenuBarSnapshotShowsTheNotchAndTheItems) {
    const auto item = addItem(app, "com.example.app.status", 10);
    const ItemImage bar = renderMenuBar(world, display);
    EXPECT_EQ(bar.width, 1512 * 2);
    EXPECT_EQ(bar.height, 37 * 2);
    // 756 is the middle of the 1512-point width, where the notch sits.
    EXPECT_EQ(pixelAt(bar, 756 * 2, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 255})) << "the notch is black";

    const Rect frame = frameOf(item);
    const ItemImage window = world.itemWindowImage(item);
    bool itemDrawn = false;
    for (int y = 0; y < window.height && !itemDrawn; ++y) {
        for (int x = 0; x < window.width && !itemDrawn; ++x) {
            // Only pixels that the item's window does not leave clear can prove anything. One of
            // them has to differ in the bar from the pixel at 1200 points, taken as plain
            // background; both loops stop at the first that does.
            itemDrawn = pixelAt(window, x, y)[3] != 0 &&
                        pixelAt(bar, static_cast<int>(frame.minX() * 2) + x, y) != pixelAt(bar, 1200 * 2, 1);
        }
    }
    EXPECT_TRUE(itemDrawn);
    // No display has the number 999, and the result is an empty image, not an error.
    EXPECT_TRUE(renderMenuBar(world, 999).rgba.empty());
}

TEST_F(ItemImageTest, TheSnapshotShowsNoApplicationMenusWhileTheActiveApplicationHidesThem) {
    const auto menusRegion = [&] {
        const ItemImage bar = renderMenuBar(world, display);
        std::vector<std::array<std::uint8_t, 4>> pixels;
        // Row 37 is the middle of the bar's 74 pixel rows, and the strip covers the leftmost 200
        // points, where the menus are drawn.
        for (int x = 0; x < 200 * 2; ++x) pixels.push_back(pixelAt(bar, x, 37));
        return pixels;
    };
    const auto empty = menusRegion();
    world.activate(app);
    const auto withMenus = menusRegion();
    // If activating drew nothing, the comparison after hiding would hold without proving anything,
    // so the test stops here.
    ASSERT_NE(withMenus, empty) << "the active application's name is drawn";

    world.setMainMenuHidden(app, true);
    EXPECT_EQ(menusRegion(), empty);
}

}  // namespace
}  // namespace vell::sim::test
