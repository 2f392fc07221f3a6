/*
 * Checks pictures from two sources: PNG files in a bundle made afresh for each test, read through
 * ImageResource, and symbols drawn by systemSymbolImage. Either gives a null image when it has
 * nothing to show. The drawings are not compared with stored pictures, so the symbol tests look at
 * what can be measured: the share of pixels drawn, the colour at chosen points, and whether two
 * symbols differ.
 */
#include "Platform/AppKit/ImageResource.h"
#include "Platform/AppKit/SystemSymbolImage.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/ResourceBundle.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

class ImageTest : public ::testing::Test {
protected:
    // Saved as PNG, which loses no colour, so a test can ask for the exact colour back. It has to
    // return void, since ASSERT_TRUE returns without a value; a failed save ends this helper, not
    // the test.
    void writeImage(const std::string& name, QSize size, QColor color) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString((bundle.resourcesPath() / (name + ".png")).string())));
    }

    // The share of the image's pixels that are not transparent.
    static double coverage(const QImage& image) {
        // A faint edge pixel counts as much as a solid one: 512 pixels drawn of 32 by 32 give 0.5.
        // For a null image the division is 0.0 by 0, which is not a number and passes none of the
        // bounds, so a missing symbol fails its check.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
        }
        return static_cast<double>(drawn) / (image.width() * image.height());
    }

    QApplication& application = test::offscreenApplication();
    test::ResourceBundle bundle;
};

TEST_F(ImageTest, AnImageResourceIsTheBundlesPictureOfThatName) {
    writeImage("Wide", {40, 10}, Qt::red);
    const QImage image = ImageResource("Wide", bundle.bundle()).image();
    EXPECT_EQ(image.size(), QSize(40, 10));
    EXPECT_EQ(image.pixelColor(20, 5), QColor(Qt::red));

    // The name is a bare one: neither a path out of the resources folder nor the file's own name
    // with its ending finds a picture, although Wide.png is there.
    for (const char* missing : {"Missing", "", "../Info", "Wide.png"}) {
        EXPECT_TRUE(ImageResource(missing, bundle.bundle()).image().isNull()) << missing;
    }
    EXPECT_TRUE(ImageResource("Wide").image().isNull()) << "a test runs outside any bundle";
    // A file that exists but cannot be read as a picture gives the same null image as a missing
    // one.
    bundle.writeResource("Broken.png", "not a picture");
    EXPECT_TRUE(ImageResource("Broken", bundle.bundle()).image().isNull());
}

TEST_F(ImageTest, ImageResourcesAreEqualByNameAndBundle) {
    const test::ResourceBundle other;
    const ImageResource zel("Zel", bundle.bundle());
    EXPECT_EQ(zel, ImageResource("Zel", bundle.bundle()));
    // Equal resources must hash alike, or a hash container would not find one by an equal key.
    EXPECT_EQ(std::hash<ImageResource>{}(zel), std::hash<ImageResource>{}(ImageResource("Zel", bundle.bundle())));
    EXPECT_NE(zel, ImageResource("Zel2", bundle.bundle()));
    EXPECT_NE(zel, ImageResource("Zel", other.bundle()));
}

TEST_F(ImageTest, SymbolsAreDrawnInTheColourAtTheSizeAskedFor) {
    const QImage gear = systemSymbolImage("gearshape", 32, Qt::blue);
    ASSERT_FALSE(gear.isNull());
    EXPECT_EQ(gear.size(), QSize(32, 32));
    EXPECT_GT(coverage(gear), 0.1);
    EXPECT_LT(coverage(gear), 0.9) << "a line drawing, not a filled square";
    for (int y = 0; y < gear.height(); ++y) {
        for (int x = 0; x < gear.width(); ++x) {
            const QColor pixel = gear.pixelColor(x, y);
            // Only opaque pixels are compared: along the edges the colour is blended with
            // transparency, where rounding can shift it.
            if (pixel.alpha() == 255) {
                EXPECT_EQ(pixel, QColor(Qt::blue)) << x << "," << y;
            }
        }
    }
    EXPECT_NE(systemSymbolImage("cube", 32, Qt::blue), gear);
    for (const char* permission : {"accessibility", "record.circle"}) {
        EXPECT_GT(coverage(systemSymbolImage(permission, 32, Qt::red)), 0.1) << permission;
    }
    // The control items' menu.
    for (const char* symbol : {"gear", "power", "eye", "eye.slash", "person.crop.rectangle.stack",
                               "arrow.triangle.2.circlepath", "heart.circle.fill", "arrow.counterclockwise"}) {
        const QImage image = systemSymbolImage(symbol, 32, Qt::red);
        EXPECT_GT(coverage(image), 0.05) << symbol;
        EXPECT_LT(coverage(image), 0.9) << symbol;
    }
    // The settings window's panes in its sidebar and menus, and what stands for a missing picture.
    for (const char* symbol : {"display.2", "rectangle.topthird.inset.filled", "swatchpalette", "gearshape.2",
                               "app.badge.checkmark", "wrench.and.screwdriver", "hammer", "questionmark.square.dashed"}) {
        const QImage image = systemSymbolImage(symbol, 32, Qt::red);
        EXPECT_GT(coverage(image), 0.05) << symbol;
        EXPECT_LT(coverage(image), 0.9) << symbol;
        // A symbol drawn as the plain gear would pass both bounds above, so this tells it apart,
        // gearshape.2 above all.
        EXPECT_NE(image, systemSymbolImage("gearshape", 32, Qt::red)) << symbol;
    }
    EXPECT_NE(systemSymbolImage("eye", 32, Qt::blue), systemSymbolImage("eye.slash", 32, Qt::blue));
    EXPECT_GT(coverage(systemSymbolImage("app.fill", 32, Qt::gray)), 0.5) << "the stand-in for a missing app icon";

    EXPECT_TRUE(systemSymbolImage("no.such.symbol", 32, Qt::blue).isNull());
    EXPECT_TRUE(systemSymbolImage("gearshape", 0, Qt::blue).isNull());
}

TEST_F(ImageTest, TheSetHasExactlyTheSymbolsItDraws) {
    for (const char* symbol : {"gearshape", "xmark.circle.fill", "chevron.up", "no.such.symbol", "", "gearshape.3"}) {
        EXPECT_EQ(hasSystemSymbol(symbol), !systemSymbolImage(symbol, 16, Qt::black).isNull()) << symbol;
    }
    // Agreement alone would also hold if both functions said no to everything, so one answer each
    // way is fixed.
    EXPECT_TRUE(hasSystemSymbol("gearshape"));
    EXPECT_FALSE(hasSystemSymbol("no.such.symbol"));
}

// The settings' notices draw these with a white mark on a shape of their colour.
TEST_F(ImageTest, AFilledSymbolOfTwoLayersShowsItsMarkInTheFirstColourOnItsShapeInTheSecond) {
    // The points are pixels of the 32 by 32 drawings below and are chosen for that size: for
    // info.circle.fill, 16,18 falls on the mark and 8,16 on the circle to its left.
    const struct {
        const char* name;
        QPoint onMark;
        QPoint onShapeOnly;
    } symbols[] = {
        {"info.circle.fill", {16, 18}, {8, 16}},
        {"exclamationmark.circle.fill", {16, 12}, {8, 16}},
        {"exclamationmark.triangle.fill", {16, 16}, {10, 24}},
        {"minus.circle.fill", {16, 16}, {16, 6}},
        {"lock.circle.fill", {16, 20}, {16, 28}},
        {"checkmark.shield.fill", {14, 21}, {16, 6}},
        {"lightbulb.circle.fill", {16, 21}, {5, 16}},
        {"arrow.counterclockwise.circle.fill", {23, 16}, {16, 4}},
        {"xmark.circle.fill", {16, 16}, {16, 4}},
        {"arrow.up.circle.fill", {16, 16}, {6, 16}},
    };
    for (const auto& [name, onMark, onShapeOnly] : symbols) {
        SCOPED_TRACE(name);
        const QImage palette = systemSymbolImage(name, 32, SymbolPalette{Qt::white, Qt::red});
        ASSERT_FALSE(palette.isNull());
        EXPECT_EQ(palette.pixelColor(onMark), QColor(Qt::white));
        EXPECT_EQ(palette.pixelColor(onShapeOnly), QColor(Qt::red));
        const QImage monochrome = systemSymbolImage(name, 32, Qt::red);
        EXPECT_EQ(monochrome.pixelColor(onMark).alpha(), 0) << "the mark is cut out of the shape";
        EXPECT_EQ(monochrome.pixelColor(onShapeOnly), QColor(Qt::red));
    }
    EXPECT_EQ(systemSymbolImage("gearshape", 32, SymbolPalette{Qt::blue, Qt::red}), systemSymbolImage("gearshape", 32, Qt::blue))
        << "a symbol of one layer is drawn in the first colour";
}

}  // namespace
}  // namespace vell
