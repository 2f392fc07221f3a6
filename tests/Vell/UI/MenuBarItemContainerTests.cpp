/*
 * Checks the colours of the container that shows menu bar items, first as plain values and then as
 * pixels. The sampled menu bar colour, the active Space, the tint and the system appearance go
 * into `MenuBarItemContainerLook::of`, which gives foreground, background and overlay; the table
 * tests compare these directly. The later tests build a real container over observables, change
 * one input at a time and read a pixel at its centre to show that the change reached the screen.
 * Tests of the tint's configuration and equality and of a seconds label stand between the two.
 */
#include "Vell/Foundation/ColorBrightness.h"
#include "Vell/UI/Kit/DefaultLayoutBarColor.h"
#include "Vell/UI/Kit/MenuBarItemContainer.h"
#include "Vell/UI/Kit/SecondsLabel.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include <cmath>

namespace vell::test {
namespace {

const CGColor kSampledBright{ColorSpace::deviceRGB, {0.8, 0.8, 0.8, 1}};
const CGColor kSampledDim{ColorSpace::deviceRGB, {0.5, 0.5, 0.5, 1}};
const CGColor kContainerTestBlack{ColorSpace::sRGB, {0, 0, 0, 1}};
const CGColor kContainerTestWhite{ColorSpace::sRGB, {1, 1, 1, 1}};
const CGColor kContainerTestRed{ColorSpace::sRGB, {1, 0, 0, 1}};

// The colour is red whatever the kind, so in the cases that expect no overlay it is the kind that
// withholds it and not a missing colour.
MenuBarContainerTint containerTint(MenuBarTintKind kind, ZelGradient gradient = ZelGradient::defaultGradient(),
                                   double opacity = MenuBarContainerTint::kConfiguredOpacity) {
    return {kind, kContainerTestRed, std::move(gradient), opacity};
}

// A gradient's average colour is taken on the main actor, which the fixture makes this thread.
class MenuBarItemContainerLookTest : public test::VirtualTimeFixture {};

TEST_F(MenuBarItemContainerLookTest, TheColoursFollowTheSampledColourTheSpaceAndTheTint) {
    // The expected overlay comes from the gradient itself, so the table needs no hard-coded
    // average. The assertion matters because an empty average would make the gradient case expect
    // no overlay, the same as the empty gradient's.
    const auto gradientAverage = ZelGradient::defaultGradient().averageColor(std::nullopt, false);
    ASSERT_TRUE(gradientAverage);
    // The sample and the Space act together. With nothing sampled, a full-screen Space gives black
    // and drops even a solid tint; with a bright sample on the same kind of Space, the sample is
    // the background and the red overlay returns.
    const struct {
        const char* what;
        std::optional<CGColor> sampled;
        bool fullscreen;
        MenuBarContainerTint tint;
        CGColor foreground;
        CGColor background;
        std::optional<CGColor> overlay;
    } cases[] = {
        {"nothing sampled on a desktop", std::nullopt, false, containerTint(MenuBarTintKind::solid), kContainerTestWhite,
         defaultLayoutBarColor(SystemAppearance::light), kContainerTestRed},
        {"nothing sampled on a full-screen Space", std::nullopt, true, containerTint(MenuBarTintKind::solid), kContainerTestWhite,
         kContainerTestBlack, std::nullopt},
        {"a bright colour on a full-screen Space", kSampledBright, true, containerTint(MenuBarTintKind::solid), kContainerTestBlack,
         kSampledBright, kContainerTestRed},
        {"a dimmer colour", kSampledDim, false, containerTint(MenuBarTintKind::solid), kContainerTestWhite, kSampledDim, kContainerTestRed},
        {"a gradient tint", kSampledDim, false, containerTint(MenuBarTintKind::gradient), kContainerTestWhite, kSampledDim,
         gradientAverage},
        {"an empty gradient", kSampledDim, false, containerTint(MenuBarTintKind::gradient, ZelGradient{}), kContainerTestWhite,
         kSampledDim, std::nullopt},
        {"no tint", kSampledDim, false, containerTint(MenuBarTintKind::noTint), kContainerTestWhite, kSampledDim, std::nullopt},
        {"glass", kSampledDim, false, containerTint(MenuBarTintKind::glass), kContainerTestWhite, kSampledDim, std::nullopt},
        {"adaptive", kSampledDim, false, containerTint(MenuBarTintKind::adaptive), kContainerTestWhite, kSampledDim, std::nullopt},
        {"adaptive gradient", kSampledDim, false, containerTint(MenuBarTintKind::adaptiveGradient), kContainerTestWhite,
         kSampledDim, std::nullopt},
    };
    for (const auto& [what, sampled, fullscreen, tint, foreground, background, overlay] : cases) {
        SCOPED_TRACE(what);
        const std::optional<MenuBarAverageColorInfo> info =
            sampled ? std::optional(MenuBarAverageColorInfo{*sampled}) : std::nullopt;
        const auto look = MenuBarItemContainerLook::of(info, fullscreen, tint, SystemAppearance::light);
        EXPECT_EQ(look.foreground, foreground);
        EXPECT_EQ(look.background, background);
        EXPECT_EQ(look.overlay, overlay);
        // Holds for the cases without an overlay as well: the opacity is carried over from the
        // tint even when there is no colour to draw with it.
        EXPECT_EQ(look.overlayOpacity, 0.2);
    }
    // The table uses the light appearance throughout, so the dark default background is checked
    // here. The inequality that follows keeps the two checks meaningful, as equal defaults would
    // pass whichever appearance was used.
    EXPECT_EQ(MenuBarItemContainerLook::of(std::nullopt, false, containerTint(MenuBarTintKind::solid),
                                           SystemAppearance::dark)
                  .background,
              defaultLayoutBarColor(SystemAppearance::dark));
    EXPECT_NE(defaultLayoutBarColor(SystemAppearance::dark), defaultLayoutBarColor(SystemAppearance::light));
}

TEST_F(MenuBarItemContainerLookTest, OnlyABrightnessAboveTwoThirdsGivesBlackItems) {
    const CGColor atTheLimit{ColorSpace::deviceRGB, {0.67, 0.67, 0.67, 1}};
    // Compared exactly on purpose: if the computed brightness were a rounding step above 0.67, the
    // sample would no longer stand on the limit and the next check would test something else.
    ASSERT_EQ(brightness(atTheLimit), 0.67);
    const CGColor justAbove{ColorSpace::deviceRGB, {0.68, 0.68, 0.68, 1}};
    // The comparison is strict: 0.67 itself still gives white items, and 0.68 gives black ones.
    for (const auto& [sampled, foreground] : {std::pair{atTheLimit, kContainerTestWhite}, std::pair{justAbove, kContainerTestBlack}}) {
        EXPECT_EQ(MenuBarItemContainerLook::of(MenuBarAverageColorInfo{sampled}, false,
                                               containerTint(MenuBarTintKind::noTint), SystemAppearance::light)
                      .foreground,
                  foreground);
    }
}

TEST(MenuBarContainerTintTest, TheConfiguredTintIsTheModesOwnAtTwentyPercentWhateverItsOpacity) {
    MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    // Set away from 0.2 so that the check on `fixed.opacity` shows the stored 0.6 being ignored.
    configuration.staticConfiguration.tintOpacity = 0.6;
    configuration.lightModeConfiguration.tintKind = MenuBarTintKind::solid;
    configuration.lightModeConfiguration.tintColor = kContainerTestRed;
    configuration.darkModeConfiguration.tintKind = MenuBarTintKind::noTint;
    const MenuBarContainerTint fixed = MenuBarContainerTint::configured(configuration, SystemAppearance::dark);
    EXPECT_EQ(fixed.kind, configuration.staticConfiguration.tintKind) << "not dynamic: the static one in any mode";
    EXPECT_EQ(fixed.opacity, 0.2);
    // Until here the dark appearance was answered with the static configuration, although the dark
    // one has its own kind. From here each appearance gets its own: solid red for light, no tint
    // for dark.
    configuration.isDynamic = true;
    const MenuBarContainerTint light = MenuBarContainerTint::configured(configuration, SystemAppearance::light);
    EXPECT_EQ(light.kind, MenuBarTintKind::solid);
    EXPECT_EQ(light.color, kContainerTestRed);
    EXPECT_EQ(MenuBarContainerTint::configured(configuration, SystemAppearance::dark).kind, MenuBarTintKind::noTint);
}

TEST(MenuBarContainerTintTest, TintsAreEqualAndHashAlikeOverAllFourFields) {
    const MenuBarContainerTint tint = containerTint(MenuBarTintKind::solid);
    const std::hash<MenuBarContainerTint> hash;
    EXPECT_EQ(tint, containerTint(MenuBarTintKind::solid));
    EXPECT_EQ(hash(tint), hash(containerTint(MenuBarTintKind::solid)));
    MenuBarContainerTint otherColour = tint;
    otherColour.color = kContainerTestBlack;
    // Each entry differs from `tint` in a single field, in turn kind, colour, gradient and
    // opacity, so leaving a field out of the comparison or the hash makes exactly one entry fail.
    const MenuBarContainerTint differing[] = {
        containerTint(MenuBarTintKind::gradient),
        otherColour,
        containerTint(MenuBarTintKind::solid, ZelGradient{}),
        containerTint(MenuBarTintKind::solid, ZelGradient::defaultGradient(), 0.6),
    };
    for (const MenuBarContainerTint& other : differing) {
        EXPECT_NE(other, tint);
        EXPECT_NE(hash(other), hash(tint));
    }
}

TEST(SecondsLabelTest, SecondsShowNoFractionDigitOrOne) {
    // The label built at the end of this test is a widget and needs the application object first;
    // this plain TEST has no fixture to provide it.
    offscreenApplication();
    // Rounding to one digit comes before the choice of whether to show it: 1.96 becomes 2.0 and
    // reads "2 seconds". 0.25 is an exact tie in binary and must go up to 0.3, where formatting
    // that rounds ties to even would give 0.2.
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.0, "2 seconds"}, {0.25, "0.3 seconds"}, {1.5, "1.5 seconds"}, {1.96, "2 seconds"}, {0, "0 seconds"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(SecondsLabel::secondsText(value).toStdString(), text) << value;
    }
    SecondsLabel label(0.5);
    label.setValue(3);
    EXPECT_EQ(label.text(), "3 seconds");
}

// The container drawn offscreen on a simulated Mac, whose host tells the appearance.
class MenuBarItemContainerTest : public sim::test::SimulatedMacTest {
protected:
    // The size is fixed first so that pixel (60, 12) is the centre of the 120 by 24 container, and
    // pending events are run before the grab so that changes made since the last call are drawn.
    // It can be called repeatedly on one container to read it after each change.
    QColor drawnAtCentre(MenuBarItemContainer& container) {
        container.resize(120, 24);
        container.show();
        QCoreApplication::processEvents();
        return container.grab().toImage().pixelColor(60, 12);
    }

    QApplication& application = offscreenApplication();
    Observable<MenuBarAppearanceConfigurationV2> configuration{MenuBarAppearanceConfigurationV2::defaultConfiguration()};
    Observable<SpaceInfo> activeSpace{SpaceInfo{}};
    Observable<std::optional<MenuBarAverageColorInfo>> averageColorInfo{std::nullopt};
    // Initialised from the observables above, so it has to stay declared after them.
    MenuBarItemContainer::Dependencies dependencies{configuration, activeSpace, platform.host()};
};

// Allows a difference of 2 in each channel, which absorbs the rounding of blending and of
// conversion to 8 bits. Alpha is not compared.
bool nearColour(const QColor& drawn, const QColor& expected) {
    return std::abs(drawn.red() - expected.red()) <= 2 && std::abs(drawn.green() - expected.green()) <= 2 &&
           std::abs(drawn.blue() - expected.blue()) <= 2;
}

TEST_F(MenuBarItemContainerTest, TheOverlayLiesOverTheBackgroundAtTheTintsOpacityAndLetsClicksThrough) {
    const CGColor sampled{ColorSpace::sRGB, {0.2, 0.4, 0.6, 1}};
    auto* content = new QLabel("Items");
    MenuBarItemContainer container(dependencies, ColorInfoAccessor::manual(MenuBarAverageColorInfo{sampled}),
                                   containerTint(MenuBarTintKind::solid, ZelGradient{}, 0.5), content);
    const QColor drawn = drawnAtCentre(container);
    // Red at half opacity over the sample: 0.5 × (1, 0, 0) + 0.5 × (0.2, 0.4, 0.6) = (0.6, 0.2,
    // 0.3).
    EXPECT_TRUE(nearColour(drawn, QColor::fromRgbF(0.6f, 0.2f, 0.3f))) << drawn.name().toStdString();
    // `childAt` skips widgets that are transparent to the mouse, so finding the content at the
    // centre shows that the overlay above it takes no clicks.
    EXPECT_EQ(container.childAt(60, 12), content) << "the overlay is never hit";
    EXPECT_EQ(content->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(MenuBarItemContainerTest, AFollowedColourAndTheSpaceRedrawTheContainer) {
    // With no tint of its own, the container takes the configured one, which is why the change of
    // `configuration` at the end of this test reaches it.
    MenuBarItemContainer container(dependencies, ColorInfoAccessor::automatic(averageColorInfo), std::nullopt,
                                   new QWidget);
    const QColor unsampled = drawnAtCentre(container);
    EXPECT_NE(unsampled, QColor(Qt::black)) << "the named colour under the default 20 % black tint";
    activeSpace.set(SpaceInfo{7, true});
    EXPECT_TRUE(nearColour(drawnAtCentre(container), Qt::black)) << "a full-screen Space: black, no overlay";
    averageColorInfo.set(MenuBarAverageColorInfo{kSampledBright});
    // Black at 20 % leaves four fifths of the sample: 0.8 × 0.8 = 0.64.
    EXPECT_TRUE(nearColour(drawnAtCentre(container), QColor::fromRgbF(0.64f, 0.64f, 0.64f)))
        << "0.8 grey under 20 % black";
    // The foreground is judged on the sampled 0.8 and not on the 0.64 that is drawn, which lies
    // below the 0.67 limit and would give white items.
    EXPECT_EQ(container.content()->palette().color(QPalette::WindowText), QColor(Qt::black));
    MenuBarAppearanceConfigurationV2 untinted = configuration.get();
    untinted.staticConfiguration.tintKind = MenuBarTintKind::noTint;
    configuration.set(untinted);
    EXPECT_TRUE(nearColour(drawnAtCentre(container), QColor::fromRgbF(0.8f, 0.8f, 0.8f)));
}

}  // namespace
}  // namespace vell::test
