/*
 * Checks which operations a pass of the menu bar overlay makes, in which order and with which
 * values, without painting a pixel. A recording context turns each drawing call into a line of
 * text, and passOf() runs one pass over a configuration and hands back those lines. The table
 * compares the full list for each configuration, so an extra, missing or misplaced step fails. Two
 * further tests look closer at the tint: how its opacity meets the colour's alpha, and where the
 * adaptive gradient gets its colours.
 */
#include "Vell/MenuBar/Appearance/MenuBarOverlayDrawing.h"

#include <gmock/gmock.h>

#include <fmt/format.h>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Configuration = MenuBarAppearanceConfigurationV2;
using Mode = MenuBarAppearancePartialConfiguration;

// Gives x, y, width and height, with whole numbers free of a decimal point: the menu bar's part of
// the overlay reads "0,5,100,24".
std::string shownRect(const Rect& rect) {
    return fmt::format("{},{},{},{}", rect.minX(), rect.minY(), rect.width(), rect.height());
}

// Writes the components in their order with the alpha last, so kBlue reads "(0 0 1 0.5)". The
// colour space is not written, so these tests do not check it.
std::string shownColor(const CGColor& color) {
    std::string text;
    for (double component : color.components) text += (text.empty() ? "" : " ") + fmt::format("{}", component);
    return "(" + text + ")";
}

// Only the colours of the stops are written, not their locations.
std::string shownGradient(const NSGradient& gradient) {
    std::string text;
    for (const auto& stop : gradient.stops()) text += (text.empty() ? "" : " ") + shownColor(stop.color);
    return text;
}

// Writes down each operation of a pass: the rectangle a path bounds, the colours and the widths, one line each.
class RecordingContext : public DrawingContext {
public:
    // Grows for as long as the context lives; passOf() makes a new context for each pass, so
    // passes do not mix.
    std::vector<std::string> operations;

    void saveGState() override { operations.push_back("save"); }
    void restoreGState() override { operations.push_back("restore"); }
    // An even-odd path is marked "outside", because an outer rectangle with a shape in it then
    // keeps only the area between the two. The rectangle written is the bounds of the whole path,
    // so the hole does not show in the line.
    void clip(const NSBezierPath& path) override {
        operations.push_back(std::string("clip ") + (path.windingRule() == WindingRule::evenOdd ? "outside " : "") +
                             shownRect(path.bounds()));
    }
    void fill(const NSBezierPath& path, const CGColor& color) override {
        operations.push_back("fill " + shownRect(path.bounds()) + " " + shownColor(color));
    }
    // Records the width handed to the context, which for the shape's border is twice the
    // configured one.
    void stroke(const NSBezierPath& path, const CGColor& color, double lineWidth) override {
        operations.push_back("stroke " + shownRect(path.bounds()) + " " + shownColor(color) + fmt::format(" {}", lineWidth));
    }
    void drawGradient(const NSGradient& gradient, Rect rect, GradientDirection direction) override {
        operations.push_back(std::string("gradient ") + (direction == GradientDirection::leftToRight ? "across " : "up ") +
                             shownRect(rect) + " " + shownGradient(gradient));
    }
    // Path, colour and blur are recorded as given, so a test sees the request for a shadow and not
    // how it looks.
    void drawShadow(const NSBezierPath& path, const CGColor& color, double blurRadius) override {
        operations.push_back("shadow " + shownRect(path.bounds()) + " " + shownColor(color) + fmt::format(" {}", blurRadius));
    }
};

// The overlay of a 100-point screen: its bounds with the band below, and a shape inside the menu bar.
constexpr Rect kBounds = makeRect(0, 0, 100, 29);
// Lies wholly inside the menu bar's part, y 5 to 29, and leaves the 5 points of the band below
// free. Being smaller than the bar on each side, it lets a line show whether a step used the shape
// or the bar.
const NSBezierPath kShape = NSBezierPath::rect(makeRect(10, 6, 80, 22));
const CGColor kRed{ColorSpace::sRGB, {1, 0, 0, 1}};
const CGColor kBlue{ColorSpace::sRGB, {0, 0, 1, 0.5}};

// Starts from the default with its tint taken away, so that a case lists only the steps it turns
// on itself.
Configuration nothingDrawn() {
    Configuration configuration = Configuration::defaultConfiguration();
    configuration.staticConfiguration.tintKind = MenuBarTintKind::noTint;
    return configuration;
}

struct PassCase {
    std::string what;
    // The second argument is the static part of the first, not a copy, so changes through either
    // reach the same configuration.
    std::function<void(Configuration&, Mode&)> change;
    std::vector<std::string> operations;
};

void PrintTo(const PassCase& value, std::ostream* out) { *out << value.what; }

// Only the average colour and the palette are taken from `more`; its first two members merely fill
// their places, as the configuration and the mode come from the first argument. The lambda holds a
// reference to that configuration, which is enough because the pass ends before this function
// returns.
std::vector<std::string> passOf(const Configuration& configuration, const MenuBarOverlayDrawing::Inputs& more = {
                                    Configuration::defaultConfiguration(), nullptr, std::nullopt, std::nullopt}) {
    RecordingContext context;
    MenuBarOverlayDrawing(context, {configuration, [&] { return configuration.staticConfiguration; },
                                    more.averageColorInfo, more.wallpaperPalette})
        .draw(kBounds, kShape);
    return context.operations;
}

class OverlayPassTableTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(OverlayPassTableTest, PaintsItsStepsInOrder) {
    Configuration configuration = nothingDrawn();
    GetParam().change(configuration, configuration.staticConfiguration);
    EXPECT_THAT(passOf(configuration), ElementsAreArray(GetParam().operations));
}

const double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// In the expected lines "0,5,100,24" is the menu bar, "0,0,100,5" the band below it and
// "10,6,80,22" the shape. A border round the shape is stroked at double width with the clip on the
// shape: half of a stroke falls outside its path and is cut away, so a width of 1.5 is asked for
// as 3. The description of each case becomes part of the test's name and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Passes, OverlayPassTableTest,
    ::testing::Values(
        // The default appearance's tint needs a shape: it draws nothing.
        PassCase{"TheDefaultDrawsNothing", [](Configuration& c, Mode&) { c = Configuration::defaultConfiguration(); }, {}},
        PassCase{"NoShapeDrawsOnlyTheBackgroundItsBandAndItsBorder",
                 [](Configuration&, Mode& m) {
                     // The tint, the shadow and the shape's border are switched on as well, yet
                     // none may appear: the configuration has no shape kind, even though a path is
                     // passed to the drawing. The background's border is a filled strip along the
                     // bottom of the menu bar, 2 points high from y 5.
                     m.backgroundKind = MenuBarBackgroundKind::solid;
                     m.backgroundColor = kRed;
                     m.backgroundOpacity = 0.5;
                     m.backgroundHasShadow = true;
                     m.backgroundHasBorder = true;
                     m.backgroundBorderColor = kBlue;
                     m.backgroundBorderWidth = 2;
                     m.tintKind = MenuBarTintKind::solid;
                     m.hasShadow = true;
                     m.borderOnMenuBar = true;
                 },
                 {"fill 0,5,100,24 (1 0 0 0.5)", "gradient up 0,0,100,5 (0 0 0 0) (0 0 0 0.2)",
                  "fill 0,5,100,2 (0 0 1 0.5)"}},
        PassCase{"AShapeCastsItsShadowOutsideThenTakesItsTintThenItsBorderInside",
                 [](Configuration& c, Mode& m) {
                     // The first save and restore confine the clip that keeps the shadow off the
                     // shape. Were it still in force, the tint, which belongs inside, would be cut
                     // away.
                     c.shapeKind = MenuBarShapeKind::full;
                     m.hasShadow = true;
                     m.tintKind = MenuBarTintKind::solid;
                     m.tintColor = kRed;
                     m.tintOpacity = 0.2;
                     m.borderOnMenuBar = true;
                     m.borderColor = kBlue;
                     m.borderWidth = 1.5;
                 },
                 {"save", "clip outside 0,0,100,29", "shadow 10,6,80,22 (0 0 0 0.5) 5", "restore", "save",
                  "clip 10,6,80,22", "fill 0,5,100,24 (1 0 0 0.2)", "restore", "save", "clip 10,6,80,22",
                  "stroke 10,6,80,22 (0 0 1 0.5) 3", "restore"}},
        PassCase{"AGradientTintRunsAcrossTheWholeMenuBarAtItsOpacity",
                 [](Configuration& c, Mode& m) {
                     c.shapeKind = MenuBarShapeKind::full;
                     m.tintKind = MenuBarTintKind::gradient;
                     // The gradient is laid over the bar's full width and only the clip cuts it to
                     // the shape. Both stops take the opacity 0.4, also the blue one, whose own
                     // alpha is 0.5.
                     m.tintGradient = {{{kRed, 0}, {kBlue, 1}}};
                     m.tintOpacity = 0.4;
                 },
                 {"save", "clip 10,6,80,22", "gradient across 0,5,100,24 (1 0 0 0.4) (0 0 1 0.4)", "restore"}},
        PassCase{"AGlassTintLeavesTheBorderToItsGlass",
                 [](Configuration& c, Mode& m) {
                     c.shapeKind = MenuBarShapeKind::full;
                     // The clip is set and taken back with nothing painted in between, and no
                     // border pass follows although a border is switched on.
                     m.tintKind = MenuBarTintKind::glass;
                     m.borderOnMenuBar = true;
                     m.borderWidth = 1;
                 },
                 {"save", "clip 10,6,80,22", "restore"}},
        PassCase{"AGradientBackgroundRunsAcrossAtItsOpacity",
                 [](Configuration&, Mode& m) {
                     m.backgroundKind = MenuBarBackgroundKind::gradient;
                     m.backgroundGradient = {{{kRed, 0}, {kBlue, 1}}};
                     // With an opacity of 1 the blue stop loses its own alpha of 0.5.
                     m.backgroundOpacity = 1;
                 },
                 {"gradient across 0,5,100,24 (1 0 0 1) (0 0 1 1)"}},
        PassCase{"OpacitiesAndWidthsThatAreNoNumberLeaveOutOnlyTheirSteps",
                 [](Configuration& c, Mode& m) {
                     // Four bad values and what each does: an opacity that is no number drops the
                     // background, a width of -1 drops its border, a tint opacity of 1e300 is held
                     // at 1, and a border width that is no number drops the shape's border. The
                     // tint must still be painted.
                     c.shapeKind = MenuBarShapeKind::full;
                     m.backgroundKind = MenuBarBackgroundKind::solid;
                     m.backgroundOpacity = kNoNumber;
                     m.backgroundHasBorder = true;
                     m.backgroundBorderWidth = -1;
                     m.tintKind = MenuBarTintKind::solid;
                     m.tintColor = kRed;
                     m.tintOpacity = 1e300;
                     m.borderOnMenuBar = true;
                     m.borderWidth = kNoNumber;
                 },
                 {"save", "clip 10,6,80,22", "fill 0,5,100,24 (1 0 0 1)", "restore"}},
        PassCase{"AHugeBorderIsNoWiderThanTheShape",
                 [](Configuration& c, Mode& m) {
                     // The shape is 22 points high, so its border is held at 22 and stroked at 44.
                     // The background's border is held at the menu bar's 24 points and fills it.
                     // The empty save, clip and restore between them is the tint step with no tint
                     // to paint.
                     c.shapeKind = MenuBarShapeKind::full;
                     m.borderOnMenuBar = true;
                     m.borderColor = kRed;
                     m.borderWidth = 1e300;
                     m.backgroundHasBorder = true;
                     m.backgroundBorderColor = kRed;
                     m.backgroundBorderWidth = 1e300;
                 },
                 {"fill 0,5,100,24 (1 0 0 1)", "save", "clip 10,6,80,22", "restore", "save", "clip 10,6,80,22",
                  "stroke 10,6,80,22 (1 0 0 1) 44", "restore"}},
        PassCase{"AColourThatDoesNotFitItsSpaceIsLeftOut",
                 [](Configuration& c, Mode& m) {
                     c.shapeKind = MenuBarShapeKind::full;
                     m.tintKind = MenuBarTintKind::solid;
                     // Two components are too few for this space, so the fill is skipped while the
                     // clip around it stays balanced.
                     m.tintColor = CGColor{ColorSpace::sRGB, {1, 0}};
                     m.tintOpacity = 1;
                 },
                 {"save", "clip 10,6,80,22", "restore"}}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return info.param.what; });

// A colour's own alpha gives way to the opacity, whichever is larger.
TEST(OverlayTint, TheOpacityReplacesTheColoursAlpha) {
    // The second pair tells replacing from multiplying: 0.5 times 1 would give 0.5, but 1 is
    // expected.
    for (const auto& [alpha, opacity] : {std::pair{1.0, 0.2}, std::pair{0.5, 1.0}}) {
        Configuration configuration = nothingDrawn();
        configuration.shapeKind = MenuBarShapeKind::full;
        configuration.staticConfiguration.tintKind = MenuBarTintKind::solid;
        configuration.staticConfiguration.tintColor = CGColor{ColorSpace::sRGB, {0, 1, 0, alpha}};
        configuration.staticConfiguration.tintOpacity = opacity;
        EXPECT_THAT(passOf(configuration),
                    ElementsAre("save", "clip 10,6,80,22", fmt::format("fill 0,5,100,24 (0 1 0 {})", opacity), "restore"));
    }
}

// The palette's first two swatches, the first alone when it has one; without a palette the average colour; with
// neither, nothing.
TEST(OverlayTint, TheAdaptiveGradientComesFromThePaletteElseTheAverageColour) {
    Configuration configuration = nothingDrawn();
    configuration.shapeKind = MenuBarShapeKind::full;
    configuration.staticConfiguration.tintKind = MenuBarTintKind::adaptiveGradient;
    configuration.staticConfiguration.tintOpacity = 0.5;
    WallpaperPalette two;
    // The third swatch must not turn up in the result, nor may the fourth number of a swatch, such
    // as 0.6: the opacity 0.5 stands in its place.
    two.swatches = {{1, 0, 0, 0.6}, {0, 0, 1, 0.3}, {0, 1, 0, 0.1}};
    WallpaperPalette one;
    one.swatches = {{1, 1, 0, 1}};
    const MenuBarAverageColorInfo average{CGColor{ColorSpace::sRGB, {0.2, 0.2, 0.2, 1}}};
    const auto tinted = [&](std::optional<MenuBarAverageColorInfo> color, std::optional<WallpaperPalette> palette) {
        const auto operations = passOf(configuration, {configuration, nullptr, color, palette});
        // A painted tint gives four lines, save, clip, the tint and restore, so the tint is at
        // index 2. Any other count is reported as nothing.
        return operations.size() == 4 ? operations[2] : std::string("nothing");
    };
    EXPECT_EQ(tinted(std::nullopt, two), "gradient across 0,5,100,24 (1 0 0 0.5) (0 0 1 0.5)");
    // A lone swatch serves as both ends of the gradient, which makes it an even colour.
    EXPECT_EQ(tinted(std::nullopt, one), "gradient across 0,5,100,24 (1 1 0 0.5) (1 1 0 0.5)");
    // A palette without swatches counts as no palette, and the average colour is laid on as a
    // plain fill instead of a gradient.
    EXPECT_EQ(tinted(average, WallpaperPalette{}), "fill 0,5,100,24 (0.2 0.2 0.2 0.5)");
    EXPECT_EQ(tinted(std::nullopt, std::nullopt), "nothing");
}

}  // namespace
}  // namespace vell
