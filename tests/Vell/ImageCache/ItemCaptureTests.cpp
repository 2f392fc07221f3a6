/*
 * Checks how the pictures of a menu bar section are captured, against a simulated window server.
 * One composite screenshot of the items is cut into single pictures, and items the composite
 * leaves out are retried with a capture of their own. Faults armed in the simulator make a chosen
 * screenshot fail, come back transparent or have another scale. Since both paths can give the same
 * pictures, the tests read the log to tell which path ran and how many items it took, and the
 * failure records to see who was blamed.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "Simulator/Protocol/Fault.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <cmath>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Sets up the cache before each test body, so that a test has only to add items, put them in
// sections and call capture().
class ItemCaptureTest : public test::ImageCacheTest {
protected:
    ItemCaptureTest() { setUpCache(); }

    MenuBarItemImageCache::ImageMap capture(MenuBarSectionName section = MenuBarSectionName::visible,
                                            double scale = 2) {
        // Drops earlier lines, so that what a test reads afterwards comes from this capture alone.
        cacheLines.sinceLastLook();
        return await(cache.captureImages(section, scale));
    }
    // With the default of one time the fault is spent on the next screenshot. If that is the
    // composite, the single captures after it get real pictures. For otherScale the target carries
    // the scale the screenshot is to have.
    void armScreenshotFault(sim::FaultKind kind, int times = 1, std::int64_t target = 0) {
        world.faults().arm({.call = "capture.screenshot", .kind = kind, .target = target, .times = times});
    }
    // The picture's pixel size is the item's size in points at the scale.
    static void expectSized(const CapturedImage& captured, const MenuBarItem& item, double scale) {
        // Both the recorded scale and the pixels are checked, as either could be wrong alone. An
        // item 30 points wide at scale 2 must be 60 pixels wide.
        EXPECT_EQ(captured.scale, scale);
        EXPECT_EQ(captured.cgImage->width(), std::lround(item.bounds.width() * scale)) << item.logDescription();
        EXPECT_EQ(captured.cgImage->height(), std::lround(item.bounds.height() * scale)) << item.logDescription();
    }
    // An ordinary window standing in for an item's window, where the test puts it.
    MenuBarItem windowItem(const Rect& frame) {
        const sim::Pid owner = launch("com.example.window" + std::to_string(++windows_));
        const WindowID window = world.openWindow(owner, "Item", frame);
        settle();
        return itemOfWindow(window, owner);
    }

private:
    int windows_ = 0;
};

TEST_F(ItemCaptureTest, TheCaptureScaleIsTheExpectedOneOrAWholeOneWithinTolerance) {
    struct Case {
        double pixelWidth;
        double pointWidth;
        double expected;
        std::optional<double> scale;
    };
    // The scale is pixels over points, snapped to the expected scale or to a whole number. 306
    // over 150 is 2.04 and gives 2, but 309 over 150 is 2.06 and gives none. 1.5 is accepted when
    // it is the expected scale and refused when 2 is. A zero width, a zero expected scale or a
    // negative width gives none.
    const std::vector<Case> cases = {
        {300, 150, 2, 2.0},          {300, 150, 1, 2.0},           {306, 150, 2, 2.0},
        {309, 150, 2, std::nullopt}, {225, 150, 2, std::nullopt},  {225, 150, 1.5, 1.5},
        {153, 150, 2, 1.0},          {456, 150, 2, 3.0},           {0, 150, 2, std::nullopt},
        {300, 0, 2, std::nullopt},   {300, 150, 0, std::nullopt},  {300, -150, 2, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.pixelWidth << "px for " << testCase.pointWidth << "pt at "
                                        << testCase.expected);
        EXPECT_EQ(MenuBarItemImageCache::resolveCaptureScale(testCase.pixelWidth, testCase.pointWidth,
                                                             testCase.expected),
                  testCase.scale);
    }
}

TEST_F(ItemCaptureTest, OneCompositeIsCutIntoTheItemsPictures) {
    const MenuBarItem first = addBarItem("first", 30);
    const MenuBarItem second = addBarItem("second", 44);
    // The control item is in the section to show that it gets no picture: the log must speak of
    // cropping 2 items, not 3.
    setSections({first, second, test::itemWithTag(MenuBarItemTag::hiddenControlItem())});

    const auto pictures = capture();

    ASSERT_EQ(pictures.size(), 2u);
    expectSized(pictures.at(first.tag), first, 2);
    expectSized(pictures.at(second.tag), second, 2);
    const auto lines = cacheLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("DEBUG compositeCapture: composite image OK (")));
    EXPECT_THAT(lines, Contains(HasSubstr("), cropping 2 items")));
    EXPECT_THAT(lines, Contains("DEBUG compositeCapture: crops done — 2 ok, 0 nil, 0 transparent"));
    // When the composite delivers every item, the single path must not run at all.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("individualCapture"))));
}

TEST_F(ItemCaptureTest, ASectionOfControlItemsCapturesNothing) {
    setSections({test::itemWithTag(MenuBarItemTag::visibleControlItem()),
                 test::itemWithTag(MenuBarItemTag::hiddenControlItem())});
    EXPECT_THAT(capture(), IsEmpty());
    // This is the whole log, so the section is given up before either capture path starts.
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("DEBUG captureImages: no on-screen items to capture for this section"));
}

TEST_F(ItemCaptureTest, WithinTwoSecondsOfAMoveEveryItemIsCapturedAlone) {
    const MenuBarItem onBar = addBarItem("onbar");
    MenuBarItem gone = addBarItem("gone");
    // The item stays in the section's list but its window no longer exists, so the two paths must
    // deal with it differently.
    world.removeStatusItem(world.statusItemWithWindow(gone.windowID)->id);
    settle();
    setSections({onBar, gone});
    struct Case {
        Duration sinceMove;
        bool alone;
    };
    // Exactly two seconds still counts as recent; the composite comes back into use after that.
    for (const Case& testCase : {Case{1500ms, true}, Case{2s, true}, Case{2500ms, false}}) {
        SCOPED_TRACE(toSeconds(testCase.sinceMove));
        managers->itemManager().moves().setLastMoveForTesting(ContinuousClock::now() - testCase.sinceMove);
        // Forgets the pictures and failures of the previous case, so that repeated failures of the
        // missing item cannot lead to a blacklisting.
        cache.clearAll();
        const auto pictures = capture();
        const auto lines = cacheLines.sinceLastLook();
        EXPECT_EQ(pictures.size(), 1u);
        if (testCase.alone) {
            EXPECT_EQ(lines.front(), "DEBUG Capturing individually due to recent item movement");
            EXPECT_THAT(lines, Contains("DEBUG individualCapture: captureWindow returned nil for " + gone.logDescription()))
                << "the item without a window is tried too";
            EXPECT_THAT(lines, Contains("DEBUG individualCapture: 2 items -> 1 captured, 1 nil, 0 transparent, 0 skipped (blacklisted)"));
        } else {
            // The usual path looks up the bounds first and drops the item without a window there,
            // so it never reaches the composite.
            EXPECT_THAT(lines, Contains("DEBUG captureImages: 1/2 items had no bounds, skipped"));
            EXPECT_THAT(lines, Contains("DEBUG compositeCapture: crops done — 1 ok, 0 nil, 0 transparent"));
        }
    }
}

// Window frames are in the window server's space; a display above or below the primary one lies at negative or
// large y there and at other y in AppKit's space, so its items must be tested in the window server's space.
TEST_F(ItemCaptureTest, ItemsOnADisplayAboveOrBelowTheMainOneAreOnScreen) {
    struct Case {
        const char* name;
        Point origin;
    };
    for (const Case& testCase : {Case{"above", {0, -800}}, Case{"below", {0, 982}}}) {
        SCOPED_TRACE(testCase.name);
        sim::DisplayDescription description = plainDisplay();
        description.origin = testCase.origin;
        const DisplayID other = world.attachDisplay(description);
        // The capture judges what is on screen by the active menu bar display, so the item on the
        // main display becomes the off-screen one.
        world.setActiveMenuBarDisplay(other);
        // Both windows have the same x and size and differ in y alone: -798 or 984 here against 2
        // on the main display. A mix-up of the two coordinate spaces would therefore pick the
        // wrong item or none.
        const MenuBarItem there = windowItem(makeRect(100, testCase.origin.y + 2, 30, 22));
        const MenuBarItem onMain = windowItem(makeRect(100, 2, 30, 22));
        settle();
        setSections({there, onMain});

        const auto pictures = capture();

        EXPECT_THAT(tagsOf(pictures), ElementsAre(there.tag));
        EXPECT_THAT(cacheLines.sinceLastLook(),
                    Contains("DEBUG captureImages: 1/2 off-screen items skipped (live refresh handles them)"))
            << "the main display's item is the off-screen one";
        // Takes the display away so that the next case starts from the main display alone.
        world.detachDisplay(other);
        settle();
    }
}

TEST_F(ItemCaptureTest, AnUnusableCompositeSendsEveryItemToASingleCapture) {
    const MenuBarItem first = addBarItem("first", 30);
    const MenuBarItem second = addBarItem("second", 30);
    setSections({first, second});
    struct Case {
        const char* name;
        sim::FaultKind kind;
        std::string warning;
    };
    // The two ways a composite can be of no use, no image or one without any visible pixel, must
    // lead to the same retry.
    const std::vector<Case> cases = {
        {"no composite", sim::FaultKind::errorCode,
         "ERROR compositeCapture: ScreenCapture.captureWindows returned nil for 2 windows"},
        {"a transparent composite", sim::FaultKind::transparentImage,
         "ERROR compositeCapture: composite image is fully transparent ("},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        cache.clearAll();
        // Armed for one screenshot: the composite uses it up, and the two single captures succeed.
        armScreenshotFault(testCase.kind);
        const auto pictures = capture();
        EXPECT_THAT(tagsOf(pictures), UnorderedElementsAre(first.tag, second.tag));
        expectSized(pictures.at(first.tag), first, 2);
        const auto lines = cacheLines.sinceLastLook();
        EXPECT_THAT(lines, Contains(HasSubstr(testCase.warning)));
        EXPECT_THAT(lines, Contains("DEBUG 2/2 items excluded from composite, retrying individually"));
        EXPECT_THAT(lines, Contains("DEBUG individualCapture: 2 items -> 2 captured, 0 nil, 0 transparent, 0 skipped (blacklisted)"));
        // Otherwise a few bad composites would blacklist items that can be captured perfectly well
        // alone.
        EXPECT_FALSE(cache.failureRecord(first.tag)) << "an unusable composite blames no item";
    }
}

TEST_F(ItemCaptureTest, ACompositeAtAnotherWholeScaleIsKeptAtTheScaleItHas) {
    const MenuBarItem item = addBarItem("scaled", 30);
    setSections({item});
    struct Case {
        std::int64_t capturedScale;
        double expectedScale;
        std::optional<std::string> warning;
    };
    // A whole scale other than the expected one is kept with a warning: at scale 3 the item's 30
    // points are 90 pixels and the picture records 3. In the last case the fault delivers the
    // expected scale, so no warning may appear.
    const std::vector<Case> cases = {
        {1, 2, "ERROR compositeCapture: capture scale 1.0 differs from display scale 2.0; using the captured scale"},
        {3, 2, "ERROR compositeCapture: capture scale 3.0 differs from display scale 2.0; using the captured scale"},
        {2, 1, "ERROR compositeCapture: capture scale 2.0 differs from display scale 1.0; using the captured scale"},
        {2, 2, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.capturedScale);
        armScreenshotFault(sim::FaultKind::otherScale, 1, testCase.capturedScale);
        const auto pictures = capture(MenuBarSectionName::visible, testCase.expectedScale);
        ASSERT_EQ(pictures.size(), 1u);
        expectSized(pictures.at(item.tag), item, static_cast<double>(testCase.capturedScale));
        const auto lines = cacheLines.sinceLastLook();
        if (testCase.warning) {
            EXPECT_THAT(lines, Contains(*testCase.warning));
        } else {
            EXPECT_THAT(lines, Not(Contains(HasSubstr("differs from display scale"))));
        }
    }
}

TEST_F(ItemCaptureTest, AnImplausibleScaleExcludesTheCompositeAndFailsTheSingleCapture) {
    MenuBarItem item = addBarItem("narrow", 30);
    cacheLines.sinceLastLook();

    // The composite covers the window's 30 points at 60 pixels, not the 45 points it was asked for.
    auto [pictures, excluded] = await(cache.compositeCapture({{item, makeRect(item.bounds.minX(), 0, 45, 22)}}, 2));
    EXPECT_THAT(pictures, IsEmpty());
    EXPECT_EQ(excluded.size(), 1u);
    EXPECT_THAT(cacheLines.sinceLastLook(),
                Contains("ERROR compositeCapture: implausible scale — 60px wide for a 45.0pt union at expected "
                         "scale 2.0, excluding 1 windows"));
    // Being excluded from a composite is no failure yet, since the single capture has still to be
    // tried.
    EXPECT_FALSE(cache.failureRecord(item.tag));

    // A single capture is judged against the bounds the item cache recorded.
    item.bounds.size.width = 0;
    setSections({item});
    armScreenshotFault(sim::FaultKind::errorCode);
    EXPECT_THAT(capture(), IsEmpty());
    const auto lines = cacheLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("ERROR individualCapture: implausible scale for " + item.logDescription() +
                                " — 60px wide for bounds width 0.0 at expected scale 2.0, excluding"));
    EXPECT_THAT(lines, Contains("DEBUG captureImages: 1 items failed capture"));
    // This time the item itself is at fault, so the failure is recorded against it.
    EXPECT_EQ(cache.failureRecord(item.tag)->failureCount, 1);
}

TEST_F(ItemCaptureTest, DegenerateFramesAreLeftOutOfTheComposite) {
    const MenuBarItem whole = addBarItem("whole", 30);
    const MenuBarItem flat = addBarItem("flat", 30);
    // A frame without width covers no pixels, so there is nothing to cut out for it.
    const Rect flatFrame = makeRect(flat.bounds.minX(), flat.bounds.minY(), 0, 22);
    cacheLines.sinceLastLook();

    auto [pictures, excluded] = await(cache.compositeCapture({{whole, whole.bounds}, {flat, flatFrame}}, 2));
    EXPECT_THAT(tagsOf(pictures), ElementsAre(whole.tag));
    ASSERT_EQ(excluded.size(), 1u);
    // The item is returned as excluded and not dropped, which lets the caller still try it alone.
    EXPECT_EQ(excluded[0].tag, flat.tag);
    EXPECT_THAT(cacheLines.sinceLastLook(),
                Contains("DEBUG compositeCapture: skipping degenerate bounds for " + flat.logDescription() + " (0.0x22.0)"));

    // With no usable frame at all there is nothing to composite, and all the items come back as
    // excluded.
    auto [none, all] = await(cache.compositeCapture({{flat, flatFrame}}, 2));
    EXPECT_THAT(none, IsEmpty());
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(ItemCaptureTest, ABlacklistedItemIsSkippedByBothPathsAndCountedAsFailed) {
    std::vector<MenuBarItem> items;
    for (const char* name : {"one", "two", "three", "four", "five"}) items.push_back(addBarItem(name));
    setSections(items);
    // Three failures are enough for the blacklist. The item sits between the others, so leaving it
    // out must not shift which picture goes to which tag.
    for (int failure = 0; failure < 3; ++failure) cache.recordCaptureFailure(items[2], WallClock::now());

    const auto pictures = capture();

    EXPECT_EQ(pictures.size(), 4u);
    EXPECT_FALSE(pictures.contains(items[2].tag));
    const auto lines = cacheLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG Skipping composite capture for repeatedly failing item: " + items[2].logDescription()));
    EXPECT_THAT(lines, Contains("DEBUG compositeCapture: crops done — 4 ok, 0 nil, 0 transparent"));
    EXPECT_THAT(lines, Contains("DEBUG Skipping capture for repeatedly failing item: " + items[2].logDescription()));
    // The composite passes the skipped item on as excluded, and the single path skips it again. It
    // ends up neither captured nor nil, but still adds to the failed total.
    EXPECT_THAT(lines, Contains("DEBUG individualCapture: 1 items -> 0 captured, 0 nil, 0 transparent, 1 skipped (blacklisted)"));
    EXPECT_THAT(lines, Contains("DEBUG captureImages: 1 items failed capture"));
}

TEST_F(ItemCaptureTest, ATransparentSingleCaptureCountsAsAFailure) {
    const MenuBarItem item = addBarItem("blank", 30);
    setSections({item});
    // A move just now sends the item straight to the single path. Without it the composite would
    // use up the one fault and the single capture would succeed.
    managers->itemManager().moves().setLastMoveForTesting(ContinuousClock::now());
    armScreenshotFault(sim::FaultKind::transparentImage);

    EXPECT_THAT(capture(), IsEmpty());

    EXPECT_THAT(cacheLines.sinceLastLook(),
                Contains(HasSubstr("DEBUG individualCapture: captured image is transparent for " + item.logDescription() + " (60x")));
    // The transparent picture is thrown away and counts once, a step towards the blacklist, unlike
    // a transparent composite.
    EXPECT_EQ(cache.failureRecord(item.tag)->failureCount, 1);
}

}  // namespace
}  // namespace vell
