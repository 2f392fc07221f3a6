/*
 * Checks what the bar shows around its items: the resolved appearance, row height, background
 * brightness, clip and border, status texts and log lines. Most tests adjust one shared set of
 * inputs, build a content model from it and read the derived values. The status texts depend on
 * the section, the cache and two loading flags, which the timeline tests take from running timers
 * moved on in virtual time. The last test records the order in which a permissions check calls its
 * four steps, the final one waiting for the event loop.
 */
#include "Vell/ZelBar/Views/ZelBarContentModel.h"
#include "Vell/ZelBar/Views/ZelBarLoadingTimers.h"
#include "Vell/ZelBar/ZelBarPermissionsCheck.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

const CGColor kContentRed{ColorSpace::sRGB, {1, 0, 0, 1}};
const CGColor kContentBlue{ColorSpace::sRGB, {0, 0, 1, 1}};

// A 1512 x 982 screen whose visible frame starts 10 points up (a Dock) and ends below a 24-point menu bar.
Screen contentTestScreen(bool notched) {
    // The visible frame ends at 10 + 948 = 958, which leaves 24 points up to the top at 982 for
    // the menu bar.
    Screen screen{.displayID = 3, .frame = makeRect(0, 0, 1512, 982), .visibleFrame = makeRect(0, 10, 1512, 948),
                  .backingScaleFactor = 2};
    // The area to the left of the notch is what marks the screen as notched; without it the model
    // treats the same frame as a plain one.
    if (notched) screen.auxiliaryTopLeftArea = makeRect(0, 958, 660, 24);
    return screen;
}

// The cache carries the same display number, 3, as the test screen.
ItemCache contentTestCache(std::map<MenuBarSectionName, std::vector<MenuBarItem>> storage) {
    return ItemCache{std::move(storage), 3};
}

// The defaults the tests start from: a 24-point menu bar and the default configuration. Each test
// changes the fields it is about before building the model.
ZelBarContentModel::Inputs contentInputs(MenuBarSectionName section, ItemCache cache, bool notched = false) {
    return {.screen = contentTestScreen(notched),
            .section = section,
            .menuBarHeightEstimate = 24,
            .configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration(),
            .itemCache = std::move(cache)};
}

// The three shapes get the same end caps, so the shape kind alone decides which of them applies,
// and a test can switch the kind without touching the caps.
MenuBarAppearanceConfigurationV2 shapedConfiguration(MenuBarShapeKind kind, MenuBarEndCap cap) {
    MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    configuration.shapeKind = kind;
    // One pair of caps, for the two ends of a single shape. The split and notch shapes hold two
    // such pairs, one for each half, and so have four caps.
    const MenuBarFullShapeInfo caps{cap, cap};
    configuration.fullShapeInfo = caps;
    configuration.splitShapeInfo = {caps, caps};
    configuration.notchShapeInfo = {caps, caps};
    return configuration;
}

// Follows one configuration through three stages, so the order matters: first the static settings,
// then the dynamic ones, then the bar's own override laid over both. Each stage keeps what the
// earlier ones set.
TEST(ResolvedVellBarAppearanceTest, TheBarsOverrideIsTakenWholeElseThePartialInForceAtTwentyPercent) {
    MenuBarAppearanceConfigurationV2 configuration = shapedConfiguration(MenuBarShapeKind::full, MenuBarEndCap::round);
    configuration.staticConfiguration.tintKind = MenuBarTintKind::solid;
    configuration.staticConfiguration.tintColor = kContentRed;
    configuration.staticConfiguration.tintOpacity = 0.8;
    configuration.staticConfiguration.borderOnVellBar = true;
    configuration.staticConfiguration.borderColor = kContentBlue;
    configuration.staticConfiguration.borderWidth = 2;
    // The dark appearance is passed on purpose: as long as the configuration is not dynamic, it
    // must make no difference.
    const ResolvedVellBarAppearance fromMenuBar = ResolvedVellBarAppearance::of(configuration, SystemAppearance::dark);
    EXPECT_EQ(fromMenuBar, (ResolvedVellBarAppearance{true, MenuBarTintKind::solid, kContentRed,
                                                      configuration.staticConfiguration.tintGradient, 0.2, true,
                                                      kContentBlue, 2}))
        << "not dynamic: the static one whatever the appearance, its opacity 0.8 ignored";

    // From here the appearance selects the settings. The dark ones have a gradient and no border,
    // so reading the static ones by mistake, which are solid and bordered, would show.
    configuration.isDynamic = true;
    configuration.darkModeConfiguration.tintKind = MenuBarTintKind::gradient;
    configuration.darkModeConfiguration.borderOnVellBar = false;
    const ResolvedVellBarAppearance dark = ResolvedVellBarAppearance::of(configuration, SystemAppearance::dark);
    EXPECT_EQ(dark.tintKind, MenuBarTintKind::gradient);
    EXPECT_FALSE(dark.hasBorder);
    EXPECT_EQ(ResolvedVellBarAppearance::of(configuration, SystemAppearance::light).tintKind,
              configuration.lightModeConfiguration.tintKind);

    // The configuration is still dynamic with a dark gradient, yet nothing of it may come through.
    // The opacity of 0.7 is kept, unlike the menu bar's own, which is replaced by 0.2.
    configuration.vellBarAppearance = {.overridesMenuBar = true, .hasRoundedShape = false,
                                       .tintKind = MenuBarTintKind::solid, .tintColor = kContentBlue,
                                       .tintGradient = {}, .tintOpacity = 0.7, .hasBorder = true,
                                       .borderColor = kContentRed, .borderWidth = 3};
    EXPECT_EQ(ResolvedVellBarAppearance::of(configuration, SystemAppearance::dark),
              (ResolvedVellBarAppearance{false, MenuBarTintKind::solid, kContentBlue, {}, 0.7, true, kContentRed, 3}))
        << "the override's own opacity and square corners, under a round menu-bar shape";
}

TEST(ResolvedVellBarAppearanceTest, TheBarIsRoundedWhenTheShapeInUseHasARoundEndCap) {
    // Without a shape a round cap has no effect; for the other three kinds the caps decide.
    const struct {
        MenuBarShapeKind kind;
        MenuBarEndCap cap;
        bool rounded;
    } cases[] = {
        {MenuBarShapeKind::noShape, MenuBarEndCap::round, false}, {MenuBarShapeKind::full, MenuBarEndCap::round, true},
        {MenuBarShapeKind::full, MenuBarEndCap::square, false},   {MenuBarShapeKind::split, MenuBarEndCap::round, true},
        {MenuBarShapeKind::split, MenuBarEndCap::square, false},  {MenuBarShapeKind::notch, MenuBarEndCap::round, true},
        {MenuBarShapeKind::notch, MenuBarEndCap::square, false},
    };
    for (const auto& [kind, cap, rounded] : cases) {
        EXPECT_EQ(shapedConfiguration(kind, cap).hasRoundedShape(), rounded) << static_cast<int>(kind);
    }
    // Only the outer end of the trailing half is round, so a check that looked at the leading half
    // or at the inner ends alone would miss it.
    MenuBarAppearanceConfigurationV2 oneCap = shapedConfiguration(MenuBarShapeKind::split, MenuBarEndCap::square);
    oneCap.splitShapeInfo.trailing.trailingEndCap = MenuBarEndCap::round;
    EXPECT_TRUE(oneCap.hasRoundedShape()) << "any one of the four caps";
    // The split shape keeps its round cap, but the full shape now in use has two square ones.
    oneCap.shapeKind = MenuBarShapeKind::full;
    EXPECT_FALSE(oneCap.hasRoundedShape()) << "the caps of a shape not in use do not count";
}

// The models live on the main actor.
class ZelBarContentModelTest : public VirtualTimeFixture {};

// The row drops from 24 to 17 only when three conditions meet: a shape is in use, it is inset and
// the screen has a notch. The middle cases each take one of them away.
TEST_F(ZelBarContentModelTest, TheRowIsSevenPointsLowerOnlyForAnInsetShapeBesideANotch) {
    const struct {
        MenuBarShapeKind kind;
        bool inset;
        bool notched;
        double height;
    } cases[] = {
        {MenuBarShapeKind::full, true, true, 17},      {MenuBarShapeKind::full, true, false, 24},
        {MenuBarShapeKind::full, false, true, 24},     {MenuBarShapeKind::noShape, true, true, 24},
        {MenuBarShapeKind::split, true, true, 17},
    };
    for (const auto& [kind, inset, notched, height] : cases) {
        ZelBarContentModel::Inputs inputs = contentInputs(MenuBarSectionName::hidden, {}, notched);
        inputs.configuration = shapedConfiguration(kind, MenuBarEndCap::square);
        inputs.configuration.isInset = inset;
        EXPECT_EQ(ZelBarContentModel(inputs).contentHeight(), height)
            << static_cast<int>(kind) << " inset " << inset << " notched " << notched;
    }
}

// The change falls between 0.67, still dark, and 0.68, light, so moving the limit even slightly
// breaks a case. Without a measured colour the background counts as dark. The items must get the
// same answer as the bar, as their highlight colour depends on it.
TEST_F(ZelBarContentModelTest, OnlyABrightnessAboveTwoThirdsMakesTheBackgroundLight) {
    const struct {
        std::optional<double> grey;
        bool light;
    } cases[] = {{std::nullopt, false}, {0.5, false}, {0.67, false}, {0.68, true}};
    for (const auto& [grey, light] : cases) {
        ZelBarContentModel::Inputs inputs = contentInputs(MenuBarSectionName::hidden, {});
        // Equal red, green and blue make the brightness the grey value itself, however the
        // channels are weighted.
        if (grey) inputs.colorInfo = MenuBarAverageColorInfo{CGColor{ColorSpace::deviceRGB, {*grey, *grey, *grey, 1}}};
        const ZelBarContentModel model(inputs);
        EXPECT_EQ(model.isLightBackground(), light) << grey.value_or(-1);
        EXPECT_EQ(model.itemBarContext().isLightBackground, light);
    }
}

// A hidden or always-hidden section says it is loading during the grace period and then that it
// has no items, whether its list is missing or empty; the time-out adds nothing. The visible
// section of an empty cache goes on loading after the grace period and reports a failure only at
// the time-out.
TEST_F(ZelBarContentModelTest, TheItemAreaShowsStatusTextsByTheSectionTheCacheAndTheTimers) {
    const std::vector<MenuBarItem> some = {itemOfWindow(1)};
    // The first flag says that the grace period is running, the second that loading has timed out.
    const ZelBarContentModel::LoadingFlags grace{true, false}, afterGrace{false, false}, timedOut{false, true};
    using Status = ZelBarContentModel::Status;
    const Status loading{ZelBarContentModel::kLoadingText}, none{ZelBarContentModel::kNoItemsText},
        unable{ZelBarContentModel::kUnableToLoadText, true};
    const struct {
        // When the visible section is empty but other sections are cached, no text appears at any
        // stage, since the cache has evidently been filled. A section with items shows none
        // either, even during the grace period.
        const char* what;
        MenuBarSectionName section;
        ItemCache cache;
        std::optional<Status> atGrace, afterGraceStatus, afterTimeOut;
    } cases[] = {
        {"a hidden section missing from an empty cache", MenuBarSectionName::hidden, {}, loading, none, none},
        {"an always-hidden section with an empty list", MenuBarSectionName::alwaysHidden,
         contentTestCache({{MenuBarSectionName::alwaysHidden, {}}, {MenuBarSectionName::visible, some}}), loading, none,
         none},
        {"the visible section of an empty cache", MenuBarSectionName::visible, {}, loading, loading, unable},
        {"the visible section empty, others cached", MenuBarSectionName::visible,
         contentTestCache({{MenuBarSectionName::hidden, some}}), std::nullopt, std::nullopt, std::nullopt},
        {"a hidden section with items", MenuBarSectionName::hidden,
         contentTestCache({{MenuBarSectionName::hidden, some}}), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& [what, section, cache, atGrace, afterGraceStatus, afterTimeOut] : cases) {
        SCOPED_TRACE(what);
        const ZelBarContentModel model(contentInputs(section, cache));
        EXPECT_EQ(model.status(grace), atGrace);
        EXPECT_EQ(model.status(afterGrace), afterGraceStatus);
        EXPECT_EQ(model.status(timedOut), afterTimeOut);
        EXPECT_EQ(model.itemAreaHeight(), 24) << "a row, or a status text, is a row high";
    }
}

// The corner radius is 12 for a rounded bar and 6 for a square one, at a row height of 24. The
// border must share the radius and style of the clip, or the two outlines would part at the
// corners.
TEST_F(ZelBarContentModelTest, TheClipAndBorderFollowTheRoundedShapeAndTheBorderLeavesASquareBarsTopOpen) {
    for (const bool rounded : {true, false}) {
        SCOPED_TRACE(rounded ? "rounded" : "square");
        ZelBarContentModel::Inputs inputs = contentInputs(MenuBarSectionName::hidden, {}, true);
        inputs.configuration =
            shapedConfiguration(MenuBarShapeKind::full, rounded ? MenuBarEndCap::round : MenuBarEndCap::square);
        // Keeps the row at its full 24 points on this notched screen, so that the expected radii
        // hold.
        inputs.configuration.isInset = false;
        inputs.configuration.staticConfiguration.borderOnVellBar = true;
        inputs.configuration.staticConfiguration.borderWidth = 2;
        const ZelBarContentModel model(inputs);
        const VellBarBorderShape clip = model.clipShape();
        EXPECT_EQ(clip.cornerRadius, rounded ? 12 : 6);
        EXPECT_EQ(clip.cornerStyle, rounded ? VellBarBorderShape::CornerStyle::circular
                                            : VellBarBorderShape::CornerStyle::continuous);
        EXPECT_FALSE(clip.omitTopEdge);
        EXPECT_EQ(clip.insetAmount, 0);
        const std::optional<VellBarBorderShape> border = model.borderShape();
        ASSERT_TRUE(border);
        EXPECT_EQ(border->cornerRadius, clip.cornerRadius);
        EXPECT_EQ(border->cornerStyle, clip.cornerStyle);
        EXPECT_EQ(border->omitTopEdge, !rounded);
        // Half the border width of 2: a stroke is centred on its path, so moving the path in by 1
        // keeps its outer half inside the clip.
        EXPECT_EQ(border->insetAmount, 1);
        EXPECT_EQ(model.itemsPadding(), (ZelBarContentModel::Padding{3, rounded ? 2.0 : 0.0}))
            << "2 points above and below only on a notched screen under a rounded bar";
    }
    // The default configuration asks for no border, and then there is no shape to draw at all.
    EXPECT_FALSE(ZelBarContentModel(contentInputs(MenuBarSectionName::hidden, {})).borderShape());
}

TEST_F(ZelBarContentModelTest, TheTintIsTheResolvedOneAndTheItemsGetTheBarsContext) {
    ZelBarContentModel::Inputs inputs = contentInputs(MenuBarSectionName::hidden, {});
    inputs.configuration.staticConfiguration.tintKind = MenuBarTintKind::solid;
    inputs.configuration.staticConfiguration.tintColor = kContentRed;
    // Set to a value that must not survive: a tint taken over from the menu bar comes out at 0.2
    // here too.
    inputs.configuration.staticConfiguration.tintOpacity = 0.9;
    inputs.tooltipDelay = 1.5;
    const ZelBarContentModel model(inputs);
    EXPECT_EQ(model.tint(), (MenuBarContainerTint{MenuBarTintKind::solid, kContentRed,
                                                  inputs.configuration.staticConfiguration.tintGradient, 0.2}));
    EXPECT_EQ(model.itemBarContext().maxHeight, 24);
    EXPECT_EQ(model.itemBarContext().tooltipDelay, 1.5);
    // An estimate of 0 means no known height, so the items get no limit instead of a limit of 0.
    inputs.menuBarHeightEstimate = 0;
    EXPECT_EQ(ZelBarContentModel(inputs).itemBarContext().maxHeight, std::nullopt);
}

// The messages are compared word for word, so a change of wording, number format or field order
// has to be made here as well. Heights and the scale are printed with one decimal.
TEST_F(ZelBarContentModelTest, ItsLogLinesTellTheScreenTheLayoutTheSectionAndTheCache) {
    ZelBarContentModel::Inputs inputs = contentInputs(
        MenuBarSectionName::alwaysHidden, contentTestCache({{MenuBarSectionName::alwaysHidden, {itemOfWindow(1)}}}), true);
    inputs.display.zelBarLayout = ZelBarLayout::grid;
    const ZelBarContentModel model(inputs);
    EXPECT_EQ(model.appearedMessage(),
              "ZelBarContentView appeared: displayID=3 backingScaleFactor=2.0 hasNotch=true contentHeight=24.0 "
              "itemMaxHeight=24.0 menuBarHeight=24.0 layout=grid items=1 section=always-hidden section");
    // The model holds one item, hence false at the end, while the model without items below
    // reports true. The flag's new value comes from the caller and is not stored in the model.
    EXPECT_EQ(model.gracePeriodChangedMessage(false),
              "ZelBar content: grace period changed to false for section always-hidden section \u2014 items still "
              "empty: false");
    const ZelBarContentModel empty(contentInputs(MenuBarSectionName::hidden, {}));
    EXPECT_EQ(empty.emptySectionTimeOutChangedMessage(true),
              "ZelBar content: loading timeout changed to true for section hidden section \u2014 items still empty: "
              "true");
    // The text named in the line follows the flag passed in: loading while the grace period is
    // active, no items once it is over.
    EXPECT_EQ(empty.emptySectionShownMessage(true),
              "ZelBar content: showing 'Loading\u2026' for section hidden section (grace period active: true)");
    EXPECT_EQ(empty.emptySectionShownMessage(false),
              "ZelBar content: showing 'No items' for section hidden section (grace period active: false)");
    // The two messages about an unfilled cache name no section and are called on the type, without
    // a model.
    EXPECT_EQ(ZelBarContentModel::unavailableTimeOutChangedMessage(true),
              "ZelBar content: loading timeout changed to true \u2014 itemCache.managedItems is still EMPTY");
    EXPECT_EQ(ZelBarContentModel::unavailableShownMessage(),
              "ZelBar content: showing 'Loading menu bar items\u2026' \u2014 itemCache.managedItems is EMPTY. This "
              "means the item cache has never been populated.");
    // A negative estimate is logged as it is, while the items' missing limit is written as 0.0.
    ZelBarContentModel::Inputs unknownHeight = contentInputs(MenuBarSectionName::hidden, {});
    unknownHeight.menuBarHeightEstimate = -1;
    EXPECT_NE(ZelBarContentModel(unknownHeight).appearedMessage().find(" itemMaxHeight=0.0 menuBarHeight=-1.0 "),
              std::string::npos);
}

// The timers and the status texts of a showing at time 0, in virtual time. A task cancelled as the timers end
// finishes on the loop, which runs once more before it goes.
class ZelBarLoadingTimelineTest : public VirtualTimeFixture {
protected:
    // The loop has to run in this destructor, because the base class that provides the virtual
    // time is destroyed right after it.
    ~ZelBarLoadingTimelineTest() override { time.runUntilIdle(); }
};

// The grace period ends at 600 milliseconds and the time-out comes at 2600. Both are approached to
// one millisecond before and then crossed: 599 + 1, and then 1999 + 1 on top of the 600.
TEST_F(ZelBarLoadingTimelineTest, TheTextsChangeAtSixTenthsAndTwoPointSixSecondsOncePerShowing) {
    ZelBarLoadingTimers timers;
    timers.start();
    const ZelBarContentModel hidden(contentInputs(MenuBarSectionName::hidden, {}));
    const ZelBarContentModel visible(contentInputs(MenuBarSectionName::visible, {}));
    // Reads the flags afresh at each call. Dereferencing the status is fine only because both
    // models have an empty cache, for which there is a text at every stage.
    const auto texts = [&] {
        const ZelBarContentModel::LoadingFlags flags{timers.cacheGracePeriodActive.get(), timers.loadingTimedOut.get()};
        return std::pair{std::string(hidden.status(flags)->text), std::string(visible.status(flags)->text)};
    };
    const std::pair<std::string, std::string> loadingBoth{"Loading menu bar items…", "Loading menu bar items…"};
    EXPECT_EQ(texts(), loadingBoth);
    time.advance(599ms);
    EXPECT_EQ(texts(), loadingBoth);
    time.advance(1ms);
    EXPECT_EQ(texts(), (std::pair<std::string, std::string>{"No items in this section", "Loading menu bar items…"}));
    time.advance(1999ms);
    EXPECT_FALSE(timers.loadingTimedOut.get());
    time.advance(1ms);
    EXPECT_EQ(texts(), (std::pair<std::string, std::string>{"No items in this section", "Unable to load menu bar items"}));
    time.advance(10s);
    EXPECT_TRUE(timers.loadingTimedOut.get()) << "nothing more happens: the timers run once";

    timers.start();
    EXPECT_EQ(texts(), loadingBoth) << "a new showing starts both again";
    // The second start comes 300 milliseconds after the first. Another 500 would be 800 for the
    // first run, past its limit of 600, but only 500 for the second, so the flag is still set only
    // if the first wait was dropped. The last 100 complete the second run's 600.
    time.advance(300ms);
    timers.start();
    time.advance(500ms);
    EXPECT_TRUE(timers.cacheGracePeriodActive.get()) << "the earlier run's wait ended with the new start";
    time.advance(100ms);
    EXPECT_FALSE(timers.cacheGracePeriodActive.get());
}

TEST_F(ZelBarLoadingTimelineTest, TimersEndedMidWaitLeaveNothingBehind) {
    {
        // The inner block destroys the timers 100 milliseconds into the wait, before either flag
        // has changed.
        ZelBarLoadingTimers timers;
        timers.start();
        time.advance(100ms);
    }
    // Goes past both 600 and 2600 milliseconds, so a wait that had outlived the timers would wake
    // here and write to flags that are gone.
    time.advance(5s);
    SUCCEED() << "the pending wait ended with the timers, touching nothing";
}

TEST_F(ZelBarLoadingTimelineTest, CheckingPermissionsHidesSelectsActivatesThenOpensTheWindowFromATask) {
    std::vector<std::string> steps;
    // Each callback only notes its name, so the list shows both which steps ran and in what order.
    // It is declared first and outlives the check, as the last callback writes to it later.
    const ZelBarPermissionsCheck check{[&] { steps.push_back("hide"); }, [&] { steps.push_back("advanced"); },
                                       [&] { steps.push_back("activate"); }, [&] { steps.push_back("open 0"); }};
    check.run();
    // Three steps have run by the time the call returns; the fourth is only queued and follows
    // when the loop is run.
    EXPECT_EQ(steps, (std::vector<std::string>{"hide", "advanced", "activate"})) << "the window waits for the loop";
    time.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"hide", "advanced", "activate", "open 0"}));
}

}  // namespace
}  // namespace vell::test
