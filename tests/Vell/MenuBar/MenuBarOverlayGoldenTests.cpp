/*
 * Paints overlays into images and compares them with stored pictures, so that shapes, drawing
 * steps and the real painter are checked together. A case's change is applied to a common starting
 * configuration, the shape is worked out for a small made-up screen, and the pass is painted over
 * grey. The result is compared pixel by pixel with some tolerance. A mismatch leaves the drawing
 * and a map of the differences in the temporary directory.
 */
#include "Platform/Graphics/PainterContext.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayDrawing.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayShapes.h"
#include "tests/Support/BuildTree.h"

#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace vell {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;
using Mode = MenuBarAppearancePartialConfiguration;

// An overlay 200 points wide over a 24-point menu bar and the band below it, drawn at scale 2 over mid grey, as the
// menu bar would show through it.
constexpr int kWidth = 200;
// The 24 points of the menu bar and 5 of the band below it.
constexpr int kHeight = 29;
constexpr double kScale = 2;
const CGColor kTeal{ColorSpace::sRGB, {0.1, 0.6, 0.6, 1}};
const CGColor kOrange{ColorSpace::sRGB, {1, 0.55, 0.1, 1}};

// The notch takes x 80 to 120.
Screen goldenScreen(bool notched) {
    Screen screen{.displayID = 1, .frame = makeRect(0, 0, kWidth, 400)};
    if (notched) {
        // The areas beside the notch lie along the top edge, 400 - 24 = 376, and what they leave
        // free between them is the notch.
        screen.auxiliaryTopLeftArea = makeRect(0, 376, 80, 24);
        screen.auxiliaryTopRightArea = makeRect(120, 376, 80, 24);
    }
    return screen;
}

QImage drawnOverlay(const Configuration& configuration, bool notched) {
    // In pixels the image is 400 by 58.
    QImage image(static_cast<int>(kWidth * kScale), static_cast<int>(kHeight * kScale), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that the drawing is laid out in points and comes out at
    // two pixels each.
    image.setDevicePixelRatio(kScale);
    image.fill(QColor(128, 128, 128));
    const Screen screen = goldenScreen(notched);
    // One item window from x 140 to 190 and, below, menus from 0 to 60: far enough apart for the
    // split shape to have two parts.
    const std::vector<WindowInfo> items{WindowInfo{.bounds = makeRect(140, 0, 50, 24)}};
    const Rect bounds = makeRect(0, 0, kWidth, kHeight);
    // The shape is worked out in the rectangle the drawing itself uses for the menu bar, so that
    // it and the background line up.
    const NSBezierPath shape = MenuBarOverlayShapes(configuration, {screen, makeRect(0, 0, 60, 24), items})
                                   .shapePath(MenuBarOverlayDrawing::drawingRect(bounds));
    QPainter painter(&image);
    PainterContext context(painter, kHeight);
    MenuBarOverlayDrawing(context, {configuration, [&] { return configuration.staticConfiguration; }, std::nullopt,
                                    std::nullopt})
        .draw(bounds, shape);
    return image.convertToFormat(QImage::Format_RGBA8888);
}

struct GoldenCase {
    std::string name;
    bool notched = false;
    std::function<void(Configuration&, Mode&)> change;
};

void PrintTo(const GoldenCase& value, std::ostream* out) { *out << value.name; }

Configuration goldenConfiguration(const GoldenCase& golden) {
    Configuration configuration = Configuration::defaultConfiguration();
    // These defaults are set before the case's change runs, so that a case can override them, as
    // the inset one does.
    configuration.isInset = false;
    Mode& mode = configuration.staticConfiguration;
    mode.tintKind = MenuBarTintKind::solid;
    mode.tintColor = kTeal;
    mode.tintOpacity = 1;
    golden.change(configuration, mode);
    return configuration;
}

// Sets both ends of all three shape kinds, so a case need not know which of them its own kind
// reads.
void allCaps(Configuration& configuration, MenuBarEndCap cap) {
    configuration.fullShapeInfo = {cap, cap};
    configuration.splitShapeInfo = {{cap, cap}, {cap, cap}};
    configuration.notchShapeInfo = {{cap, cap}, {cap, cap}};
}

// Each channel within 8 on all but half a percent of the pixels.
bool looksTheSame(const QImage& actual, const QImage& expected, QImage& difference) {
    // Images of different sizes have no matching pixels, so they count as different at once and
    // `difference` is left as it was.
    if (actual.size() != expected.size()) return false;
    difference = QImage(actual.size(), QImage::Format_RGBA8888);
    long long different = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QColor a = actual.pixelColor(x, y);
            const QColor e = expected.pixelColor(x, y);
            // The channel that is furthest off decides for the pixel, so a large error in one
            // colour is not averaged away.
            const int most = std::max({std::abs(a.red() - e.red()), std::abs(a.green() - e.green()),
                                       std::abs(a.blue() - e.blue()), std::abs(a.alpha() - e.alpha())});
            if (most > 8) ++different;
            // Magenta marks a pixel beyond the tolerance. Smaller errors are multiplied by 16 to
            // be visible, with 8 * 16 = 128 the brightest grey.
            difference.setPixelColor(x, y, most > 8 ? QColor(255, 0, 255) : QColor(most * 16, most * 16, most * 16));
        }
    }
    // Kept in whole numbers: at 400 by 58 there are 23200 pixels, so 116 may differ and the 117th
    // fails.
    return different * 1000 <= static_cast<long long>(actual.width()) * actual.height() * 5;
}

class OverlayGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

// A missing golden, or VELL_UPDATE_GOLDENS set, writes the drawing as the golden: look at it before checking it in.
TEST_P(OverlayGoldenTest, LooksAsItsGolden) {
    const GoldenCase& golden = GetParam();
    const QImage actual = drawnOverlay(goldenConfiguration(golden), golden.notched);
    const std::filesystem::path file = test::fromBuildTree(VELL_OVERLAY_GOLDENS_DIR) / (golden.name + ".png");
    // Decided before anything is compared, so with the variable set even a golden that no longer
    // matches is overwritten.
    if (std::getenv("VELL_UPDATE_GOLDENS") || !std::filesystem::exists(file)) {
        // Saving does not create directories, so the one for the goldens has to exist already.
        ASSERT_TRUE(actual.save(QString::fromStdString(file.string())));
        // Skipped rather than passed, since nothing was compared in this run.
        GTEST_SKIP() << "wrote " << file;
    }
    QImage expected(QString::fromStdString(file.string()));
    // An unreadable golden stops the test here instead of being reported as a difference in the
    // drawing.
    ASSERT_FALSE(expected.isNull()) << file;
    QImage difference;
    // Both images are in the same pixel format by now; a match ends the test before anything is
    // written.
    if (looksTheSame(actual, expected.convertToFormat(QImage::Format_RGBA8888), difference)) return;
    const auto out = std::filesystem::temp_directory_path() / "vell-overlay-goldens";
    std::filesystem::create_directories(out);
    actual.save(QString::fromStdString((out / (golden.name + ".actual.png")).string()));
    difference.save(QString::fromStdString((out / (golden.name + ".difference.png")).string()));
    ADD_FAILURE() << golden.name << " differs from its golden; the drawing and the difference are in " << out;
}

// The name of a case is also the file name of its golden, so renaming a case makes it look for a
// new picture. Cases with the notch shape ask for the notched screen, as without a notch they
// would only show the full shape.
INSTANTIATE_TEST_SUITE_P(
    Overlays, OverlayGoldenTest,
    ::testing::Values(
        GoldenCase{"full-round", false, [](Configuration& c, Mode& m) {
                       c.shapeKind = MenuBarShapeKind::full;
                       c.leftMargin = 6;
                       c.rightMargin = 6;
                       m.hasShadow = true;
                   }},
        GoldenCase{"full-square", false, [](Configuration& c, Mode& m) {
                       c.shapeKind = MenuBarShapeKind::full;
                       allCaps(c, MenuBarEndCap::square);
                       c.leftMargin = 6;
                       c.rightMargin = 6;
                       m.borderOnMenuBar = true;
                       m.borderColor = kOrange;
                       m.borderWidth = 2;
                   }},
        GoldenCase{"split-round", false, [](Configuration& c, Mode&) { c.shapeKind = MenuBarShapeKind::split; }},
        GoldenCase{"split-square", false, [](Configuration& c, Mode&) {
                       c.shapeKind = MenuBarShapeKind::split;
                       allCaps(c, MenuBarEndCap::square);
                   }},
        GoldenCase{"notch-round", true, [](Configuration& c, Mode&) {
                       c.shapeKind = MenuBarShapeKind::notch;
                       c.notchMargin = 4;
                   }},
        GoldenCase{"notch-square-inset", true, [](Configuration& c, Mode&) {
                       c.shapeKind = MenuBarShapeKind::notch;
                       allCaps(c, MenuBarEndCap::square);
                       c.isInset = true;
                   }},
        GoldenCase{"gradient-tint", false, [](Configuration& c, Mode& m) {
                       c.shapeKind = MenuBarShapeKind::full;
                       m.tintKind = MenuBarTintKind::gradient;
                       m.tintGradient = {{{kTeal, 0}, {kOrange, 1}}};
                   }},
        GoldenCase{"border-and-shadow-band", false, [](Configuration&, Mode& m) {
                       // No shape kind is chosen here, so the common teal tint is not painted and
                       // only the background, its band and its border are seen.
                       m.backgroundKind = MenuBarBackgroundKind::solid;
                       m.backgroundColor = CGColor{ColorSpace::sRGB, {0.95, 0.95, 0.95, 1}};
                       m.backgroundOpacity = 1;
                       m.backgroundHasShadow = true;
                       m.backgroundHasBorder = true;
                       m.backgroundBorderColor = kOrange;
                       m.backgroundBorderWidth = 2;
                   }}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
        std::string name = info.param.name;
        // Test names may not contain hyphens. Only the test's name loses them, the file keeps
        // them, so two cases must not differ in hyphens alone.
        std::erase(name, '-');
        return name;
    });

}  // namespace
}  // namespace vell
