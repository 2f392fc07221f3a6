/*
 * Checks the images that applications draw into their windows: who may set or change them, how
 * long they live, and how they appear in the rendered display, in screenshots and in window list
 * images. Each test sends calls through the service as the owner or as a stranger, then compares
 * single pixels or whole images. Bounds are given in points and images in pixels, and the display
 * has scale 2, so a window at (100, 200) starts at pixel (200, 400). Alpha, shadow, rounded
 * corners and background blur are tested against flat colours, where any blending shows.
 */
#include "Simulator/Model/CaptureRenderer.h"
#include "Simulator/Model/DisplayRenderer.h"
#include "Simulator/Model/Pixels.h"
#include "Simulator/Model/WindowListImage.h"
#include "Simulator/Protocol/Codec.h"
#include "tests/Simulator/ConnectedApplicationFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

namespace vell::sim::test {
namespace {

using nlohmann::json;
using Colour = std::array<std::uint8_t, 4>;

// Colours are red, green, blue and alpha bytes, the order in which `ItemImage::rgba` holds them.
// The tests compare for equality, so the title bar and desktop colours have to match what the
// renderer paints exactly.
constexpr Colour kRed{200, 30, 40, 255};
constexpr Colour kGreen{20, 180, 60, 255};
constexpr Colour kPanelTitleBar{222, 222, 226, 255};
constexpr Colour kDesktop{46, 92, 150, 255};
// Fully transparent: a window filled with it adds no colour of its own, so whatever changes inside
// its frame comes from the blur.
constexpr Colour kNothing{0, 0, 0, 0};

// Every pixel of the image in one colour.
ItemImage solidImage(int width, int height, double scale, Colour colour) {
    // The pixel buffer starts empty and grows by four bytes a pixel: a 100 by 80 image ends with
    // 32000 bytes.
    ItemImage image{width, height, scale, {}};
    for (int pixel = 0; pixel < width * height; ++pixel) image.rgba.insert(image.rgba.end(), colour.begin(), colour.end());
    return image;
}

// Coordinates are pixels of the image, not points.
Colour pixelColourAt(const ItemImage& image, int x, int y) {
    const auto* pixel = &image.rgba.at(pixelOffset(image, x, y));
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// The sum of the three colour channels, without alpha, to compare shades where the exact colour
// does not matter. The desktop gives 46 + 92 + 150 = 288.
int brightnessAt(const ItemImage& image, int x, int y) {
    const Colour colour = pixelColourAt(image, x, y);
    return colour[0] + colour[1] + colour[2];
}

// The left half of the image in one colour, the right half in another.
ItemImage splitImage(int width, int height, double scale, Colour left, Colour right) {
    ItemImage image{width, height, scale, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // At width 400, columns 0 to 199 take the left colour and 200 to 399 the right one; an
            // odd width gives its middle column to the right.
            const Colour& colour = x < width / 2 ? left : right;
            image.rgba.insert(image.rgba.end(), colour.begin(), colour.end());
        }
    }
    return image;
}

// Windows an application that joined the Mac drew in, on a display of scale 2.
class WorldWindowImageTest : public ConnectedApplicationTest {
protected:
    static constexpr Pid kVell = 90001;
    static constexpr Pid kStranger = 90002;

    // `traits` adds to or replaces what the window is ordered in with.
    Reply orderInReply(SessionId session, Rect bounds, WindowLevel level = windowLevels::normal,
                       const json& traits = json::object()) {
        json arguments = {
            {"title", "Settings"}, {"bounds", codec::encode(bounds)}, {"level", level}, {"ignoresMouseEvents", false}};
        // Keys in `traits` win over the defaults above, and new ones are added, so a test names
        // just what it changes.
        arguments.update(traits);
        return service.handle(session, "windowServer.orderInWindow", arguments);
    }
    WindowNumber orderIn(SessionId session, Rect bounds, WindowLevel level = windowLevels::normal,
                         const json& traits = json::object()) {
        // A refusal is recorded as a failure and yields 0 instead of stopping the test; tests that
        // expect a refusal use `orderInReply`.
        const Reply opened = orderInReply(session, bounds, level, traits);
        EXPECT_TRUE(opened.ok()) << opened.message;
        return opened.ok() ? opened.result.get<WindowNumber>() : 0;
    }
    Reply setImage(SessionId session, WindowNumber window, const json& image) {
        return service.handle(session, "windowServer.setWindowImage", {{"window", window}, {"image", image}});
    }
    Reply updateImage(SessionId session, WindowNumber window, int x, int y, const json& part) {
        return service.handle(session, "windowServer.updateWindowImage",
                              {{"window", window}, {"x", x}, {"y", y}, {"image", part}});
    }
    // The window must still be in the world, since the lookup is dereferenced unchecked. The
    // returned pointer shares ownership, so holding it keeps that image alive after the window has
    // replaced or dropped it.
    std::shared_ptr<const ItemImage> imageOf(WindowNumber window) const { return world.windows().find(window)->image; }

    // Declaration order matters: the window needs the display for its scale and the session for
    // its owner.
    DisplayID display = world.attachDisplay(plainDisplay());
    SessionId vell = connect(kVell, "com.dravik.Vell");
    SessionId stranger = connect(kStranger, "com.example.stranger");
    // 50 by 40 points at (100, 200): 100 by 80 pixels.
    WindowNumber window = orderIn(vell, makeRect(100, 200, 50, 40));
};

TEST_F(WorldWindowImageTest, WhatTheOwnerDrewIsWhatTheWholeDisplayAndEveryCaptureShow) {
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kRed))).ok());

    const ItemImage whole = renderDisplay(world, display);
    // The display is 1000 by 800 points, at two pixels a point.
    EXPECT_EQ(whole.width, 2000);
    EXPECT_EQ(whole.height, 1600);
    // The window covers columns 200 to 299 and rows 400 to 479, so this is one pixel in from its
    // corner.
    EXPECT_EQ(pixelColourAt(whole, 201, 401), kRed);
    EXPECT_EQ(pixelColourAt(whole, 299, 479), kRed) << "the window's last pixel";
    EXPECT_EQ(pixelColourAt(whole, 300, 480), kDesktop) << "the desktop beside it";
    EXPECT_NE(pixelColourAt(whole, 1, 1), kDesktop) << "the menu bar over the desktop";

    const ItemImage screenshot = world.screenshot({.display = display}).value();
    EXPECT_EQ(pixelColourAt(screenshot, 250, 440), kRed);
    const auto listed = renderWindowListImage(world, {window}, std::nullopt);
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, solidImage(100, 80, 2, kRed)) << "the window alone, as it drew itself";
}

TEST_F(WorldWindowImageTest, AWindowWithoutAnImageIsThePalePanelUntilItsOwnerDraws) {
    // One point in from the window's top left corner, where a window without an image shows its
    // title bar. Rendering anew on every call lets the same check run before and after the owner
    // draws.
    const auto titleBar = [&] { return pixelColourAt(renderDisplay(world, display), 202, 402); };
    EXPECT_EQ(titleBar(), kPanelTitleBar);
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kGreen))).ok());
    EXPECT_EQ(titleBar(), kGreen);
}

TEST_F(WorldWindowImageTest, AnImageOfAnotherSizeScaleOrOwnerIsRefusedAndChangesNothing) {
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    // Kept as a pointer: the comparison in the loop then demands the very same image object, not
    // merely equal pixels.
    const auto first = imageOf(window);
    // At scale 2 this window is 18000 by 1 pixels. The image offered for it below has exactly that
    // size, so only the limit on a side can be the reason for the refusal.
    const WindowNumber wide = orderIn(vell, makeRect(0, 300, 9000, 0.5));
    // The product of -1 and -1 is 1, which agrees with the single pixel of data, so a check of the
    // pixel count alone would let this image pass.
    json negative = codec::encode(solidImage(1, 1, 2, kGreen));
    negative["width"] = -1;
    negative["height"] = -1;
    json short_ = codec::encode(solidImage(100, 80, 2, kGreen));
    // One byte short of the 32000 that the size calls for.
    short_["rgba"] = json::binary(std::vector<std::uint8_t>(100 * 80 * 4 - 1));
    const struct {
        const char* what;
        SessionId caller;
        WindowNumber window;
        json image;
    } refused[] = {
        {"another application's call", stranger, window, codec::encode(solidImage(100, 80, 2, kGreen))},
        {"a pixel too narrow", vell, window, codec::encode(solidImage(99, 80, 2, kGreen))},
        {"a pixel too tall", vell, window, codec::encode(solidImage(100, 81, 2, kGreen))},
        {"another scale than the display's", vell, window, codec::encode(solidImage(50, 40, 1, kGreen))},
        {"a side over 16384 pixels", vell, wide, codec::encode(solidImage(18000, 1, 2, kGreen))},
        {"fewer pixels than its size", vell, window, short_},
        {"sides below zero", vell, window, negative},
        {"no such window", vell, 99999, codec::encode(solidImage(100, 80, 2, kGreen))},
        {"no image at all", vell, window, json()},
    };
    for (const auto& [what, caller, target, image] : refused) {
        SCOPED_TRACE(what);
        const Reply reply = setImage(caller, target, image);
        EXPECT_FALSE(reply.ok());
        EXPECT_NE(reply.error, 0);
        EXPECT_EQ(imageOf(window), first);
        EXPECT_EQ(imageOf(wide), nullptr);
    }
}

TEST_F(WorldWindowImageTest, APartChangesItsRectangleOfTheImageAndLeavesARenderersCopyAsItWas) {
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    // Holding the old image while a part is changed stands for a renderer in mid-use: the update
    // has to leave this object alone and give the window another one.
    const auto before = imageOf(window);
    // The part covers columns 98 and 99 and rows 70 to 79, the bottom right corner of the image.
    ASSERT_TRUE(updateImage(vell, window, 98, 70, codec::encode(solidImage(2, 10, 2, kGreen))).ok())
        << "a part that ends at the image's last pixel";

    // The temporary pointer is gone after this line, so the reference lives on the window's own
    // share and holds only while the window keeps this image.
    const ItemImage& now = *imageOf(window);
    EXPECT_EQ(pixelColourAt(now, 98, 70), kGreen);
    EXPECT_EQ(pixelColourAt(now, 99, 79), kGreen);
    EXPECT_EQ(pixelColourAt(now, 97, 79), kRed) << "left of the part";
    EXPECT_EQ(pixelColourAt(now, 99, 69), kRed) << "above the part";
    EXPECT_EQ(*before, solidImage(100, 80, 2, kRed)) << "an image a renderer still holds stays as it was";
    // The window's origin in pixels plus the last pixel of its image: (299, 479) on the display.
    EXPECT_EQ(pixelColourAt(renderDisplay(world, display), 2 * 100 + 99, 2 * 200 + 79), kGreen);
}

TEST_F(WorldWindowImageTest, APartOutsideTheImageOrOfAWindowWithoutAnImageOfItsSizeIsRefused) {
    const auto green = [](int width, int height, double scale = 2) {
        return codec::encode(solidImage(width, height, scale, kGreen));
    };
    // A part needs an existing image to change; it does not start one.
    EXPECT_FALSE(updateImage(vell, window, 0, 0, green(1, 1)).ok()) << "no image yet";
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    const auto first = imageOf(window);
    const struct {
        const char* what;
        SessionId caller;
        int x;
        int y;
        json part;
    } refused[] = {
        {"another application's call", stranger, 0, 0, green(1, 1)},
        {"a pixel past the right edge", vell, 99, 0, green(2, 1)},
        {"a pixel past the bottom edge", vell, 0, 79, green(1, 2)},
        {"left of the image", vell, -1, 0, green(1, 1)},
        {"above the image", vell, 0, -1, green(1, 1)},
        {"another scale", vell, 0, 0, green(1, 1, 1)},
    };
    for (const auto& [what, caller, x, y, part] : refused) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(updateImage(caller, window, x, y, part).ok());
        EXPECT_EQ(*imageOf(window), *first);
    }
    // 60 points need 120 pixels across and the kept image has 100. The part refused next would fit
    // into either, so the mismatch alone is the reason.
    const json wider = {{"window", window}, {"bounds", codec::encode(makeRect(100, 200, 60, 40))}};
    ASSERT_TRUE(service.handle(vell, "windowServer.setWindowBounds", wider).ok());
    EXPECT_FALSE(updateImage(vell, window, 0, 0, green(1, 1)).ok()) << "resized: its image is of another size now";
}

TEST_F(WorldWindowImageTest, TheWindowServerKeepsOneImageAWindowAndDropsItWithTheWindow) {
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kGreen))).ok());
    EXPECT_EQ(*imageOf(window), solidImage(100, 80, 2, kGreen));
    // A count of 2 also shows that no other holder, such as a cache, keeps a share of the image.
    EXPECT_EQ(imageOf(window).use_count(), 2) << "the window's one image, and this test's look at it";

    // A weak pointer does not keep the image alive, so it expires as soon as the window server
    // lets go of its share.
    const std::weak_ptr<const ItemImage> kept = imageOf(window);
    ASSERT_TRUE(service.handle(vell, "windowServer.orderOutWindow", {{"window", window}}).ok());
    EXPECT_TRUE(kept.expired()) << "gone with the window";

    const WindowNumber again = orderIn(vell, makeRect(100, 200, 50, 40));
    ASSERT_TRUE(setImage(vell, again, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    const std::weak_ptr<const ItemImage> ofTheQuitter = imageOf(again);
    // No order-out call is made here: closing the session alone has to remove the application's
    // windows and their images.
    service.closeSession(vell);
    EXPECT_TRUE(ofTheQuitter.expired()) << "gone with the application";
}

TEST_F(WorldWindowImageTest, AMoveKeepsTheWindowsNumberPlaceAndImageAndOnlyItsOwnerMovesIt) {
    // Ordered in later at the same level, so it stands in front of the fixture's window; a move
    // must not change that.
    const WindowNumber front = orderIn(vell, makeRect(500, 500, 10, 10));
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    const auto image = imageOf(window);
    // A copy, taken before the move, so that the comparison afterwards is with the old order.
    const auto stack = world.windows().frontToBack();

    const auto move = [&](SessionId caller, const json& bounds) {
        return service.handle(caller, "windowServer.setWindowBounds", {{"window", window}, {"bounds", bounds}});
    };
    ASSERT_TRUE(move(vell, {300, 250, 50, 40}).ok());
    EXPECT_EQ(world.windows().find(window)->bounds, makeRect(300, 250, 50, 40));
    EXPECT_EQ(world.windows().frontToBack(), stack);
    EXPECT_EQ(imageOf(window), image);
    // One pixel in from the new origin: 300 and 250 points are pixels 600 and 500.
    EXPECT_EQ(pixelColourAt(renderDisplay(world, display), 601, 501), kRed);
    EXPECT_NE(world.windows().frontToBack().front(), window) << "still behind " << front;

    EXPECT_FALSE(move(stranger, {0, 0, 50, 40}).ok());
    EXPECT_FALSE(move(vell, {0, 0, -5, 40}).ok()) << "no negative size";
    EXPECT_FALSE(move(vell, {0, 0, 1e300, 40}).ok()) << "no coordinate beyond the world";
    // The refused moves have left the last accepted bounds in place.
    EXPECT_EQ(world.windows().find(window)->bounds, makeRect(300, 250, 50, 40));
}

// The owner fades its window over another one of its own: half opaque it blends with what lies behind in every
// capture; at 0 it is not seen, though still on screen and listed.
TEST_F(WorldWindowImageTest, TheOwnersAlphaValueFadesItsWindowInEveryCaptureAndOnlyItsOwnerSetsIt) {
    // This window covers the fixture's own window, which has the same frame and no image, so
    // behind the front window there is plain green.
    const WindowNumber behind = orderIn(vell, makeRect(100, 200, 50, 40));
    ASSERT_TRUE(setImage(vell, behind, codec::encode(solidImage(100, 80, 2, kGreen))).ok());
    const WindowNumber front = orderIn(vell, makeRect(100, 200, 50, 40));
    ASSERT_TRUE(setImage(vell, front, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    const auto fade = [&](SessionId caller, const json& alpha) {
        return service.handle(caller, "windowServer.setWindowAlpha", {{"window", front}, {"alpha", alpha}});
    };
    const auto seen = [&] { return pixelColourAt(renderDisplay(world, display), 250, 440); };
    const auto captured = [&] { return pixelColourAt(world.screenshot({.display = display}).value(), 250, 440); };

    ASSERT_TRUE(fade(vell, 0.5).ok());
    // The mean of red and green by channel: (200 + 20) / 2 = 110, (30 + 180) / 2 = 105 and (40 +
    // 60) / 2 = 50. The result stays opaque.
    const Colour halfway{110, 105, 50, 255};
    EXPECT_EQ(seen(), halfway);
    EXPECT_EQ(captured(), halfway);
    ASSERT_TRUE(fade(vell, 0).ok());
    EXPECT_EQ(seen(), kGreen);
    EXPECT_EQ(captured(), kGreen);
    // An alpha of 0 hides the pixels only; the window still counts as on screen.
    EXPECT_TRUE(world.windows().find(front)->onScreen);

    for (const json& refused : {json(1.5), json(-0.1), json("half")}) EXPECT_FALSE(fade(vell, refused).ok()) << refused;
    // The value 1 is in range, so the caller is the only ground for refusing it.
    EXPECT_FALSE(fade(stranger, 1).ok());
    EXPECT_EQ(world.windows().find(front)->alpha, 0);
}

TEST_F(WorldWindowImageTest, ANewLevelRestacksTheWindowAtTheFrontOfThatLevel) {
    const WindowNumber status = orderIn(vell, makeRect(0, 0, 10, 10), windowLevels::status);
    // Ordered in after the status window and yet behind it, because the level outranks the order
    // of arrival.
    const WindowNumber belowStatus = orderIn(vell, makeRect(0, 0, 10, 10), windowLevels::mainMenu);
    const auto restack = [&](SessionId caller, WindowNumber number, WindowLevel level) {
        return service.handle(caller, "windowServer.setWindowLevel", {{"window", number}, {"level", level}});
    };
    // Both numbers must be in the stack: one that is not found would count as standing behind all
    // the others. Both searches run over the same list, as comparing their iterators requires.
    const auto stackedBefore = [&](WindowNumber first, WindowNumber second) {
        const auto& order = world.windows().frontToBack();
        return std::find(order.begin(), order.end(), first) < std::find(order.begin(), order.end(), second);
    };
    ASSERT_TRUE(stackedBefore(status, belowStatus));
    ASSERT_TRUE(restack(vell, belowStatus, windowLevels::status).ok());
    EXPECT_EQ(world.windows().find(belowStatus)->level, windowLevels::status);
    EXPECT_TRUE(stackedBefore(belowStatus, status)) << "the front of its new level";
    // Back on its lower level the window falls behind the status window again, so the earlier
    // raise leaves no trace in the order.
    ASSERT_TRUE(restack(vell, belowStatus, windowLevels::mainMenu).ok());
    EXPECT_TRUE(stackedBefore(status, belowStatus));
    EXPECT_FALSE(restack(stranger, status, windowLevels::normal).ok());
}

// A window with a shadow stands out from what lies behind it, as its owner asked: a dark edge just outside its frame,
// then a shadow fading away, deeper below it than above; its own pixels stay as it drew them.
TEST_F(WorldWindowImageTest, AShadowedWindowHasADarkEdgeAndAFadingShadowOutsideItsFrameOnly) {
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    const auto shade = [&](SessionId caller, bool hasShadow) {
        return service.handle(caller, "windowServer.setWindowHasShadow", {{"window", window}, {"hasShadow", hasShadow}});
    };
    const ItemImage plain = renderDisplay(world, display);
    // Taken before the shadow is switched on, as the baseline for the check on captures at the
    // end.
    const Colour capturedBeside = pixelColourAt(world.screenshot({.display = display}).value(), 199, 440);
    EXPECT_EQ(pixelColourAt(plain, 199, 440), kDesktop) << "no shadow unless asked";

    ASSERT_TRUE(shade(vell, true).ok());
    const ItemImage shadowed = renderDisplay(world, display);
    EXPECT_EQ(pixelColourAt(shadowed, 200, 440), kRed);
    EXPECT_EQ(pixelColourAt(shadowed, 299, 479), kRed) << "the window's last pixel";
    const int desktop = brightnessAt(plain, 199, 440);
    // Column 199 is the first one outside the frame. With the desktop at 288, the limit is 230 in
    // whole numbers.
    EXPECT_LT(brightnessAt(shadowed, 199, 440), desktop * 8 / 10) << "the edge";
    // Column 190 is 5 points out from the frame, already lighter than the edge but still darker
    // than the bare desktop.
    EXPECT_LT(brightnessAt(shadowed, 199, 440), brightnessAt(shadowed, 190, 440)) << "fading outwards";
    EXPECT_LT(brightnessAt(shadowed, 190, 440), desktop);
    EXPECT_EQ(pixelColourAt(shadowed, 150, 440), kDesktop) << "25 points out, past its reach";
    // The frame ends at row 480 and starts at row 400, so rows 500 and 380 lie 20 pixels, or 10
    // points, beyond it; the shadow is the stronger one below.
    EXPECT_LT(brightnessAt(shadowed, 250, 500), brightnessAt(shadowed, 250, 380)) << "10 points below and above";
    EXPECT_NE(pixelColourAt(world.screenshot({.display = display}).value(), 199, 440), capturedBeside)
        << "captures show it too";

    EXPECT_FALSE(shade(stranger, false).ok());
    ASSERT_TRUE(shade(vell, false).ok());
    // Comparing the whole display shows that switching the shadow off leaves no darkened pixel
    // anywhere.
    EXPECT_EQ(renderDisplay(world, display), plain);
    const WindowNumber orderedInWithOne =
        orderIn(vell, makeRect(500, 500, 10, 10), windowLevels::normal, {{"hasShadow", true}});
    EXPECT_TRUE(world.windows().find(orderedInWithOne)->hasShadow);
}

// A window ordered in with rounded corners, as a menu is, shows the desktop past the curve, is blended where the
// curve crosses a pixel, and has its edge and shadow along the curve; its sides are as it drew them.
TEST_F(WorldWindowImageTest, ARoundedWindowEndsOnTheCurveWithItsEdgeAndShadowAlongIt) {
    // 50 by 40 points at (300, 200), corners rounded by 10 points: 20 pixels.
    const WindowNumber rounded =
        orderIn(vell, makeRect(300, 200, 50, 40), windowLevels::normal, {{"cornerRadius", 10}, {"hasShadow", true}});
    ASSERT_TRUE(setImage(vell, rounded, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    const ItemImage shown = renderDisplay(world, display);
    // This pixel lies 20 points left of the window and 50 above it, out of the shadow's reach, so
    // it gives the bare desktop.
    const int desktop = brightnessAt(renderDisplay(world, display), 560, 300);

    EXPECT_EQ(pixelColourAt(shown, 600, 440), kRed) << "the middle of its left side";
    EXPECT_EQ(pixelColourAt(shown, 650, 400), kRed) << "the middle of its top";
    // The window starts at pixel (600, 400) and its corner is a circle of radius 20 around (620,
    // 420). The centre of this pixel is about 27.6 away from there, well past the curve.
    const Colour corner = pixelColourAt(shown, 600, 400);
    EXPECT_NE(corner, kRed) << "the frame's corner lies past the curve";
    EXPECT_LT(brightnessAt(shown, 600, 400), desktop) << "in the shadow";
    // The curve crosses the top row's pixel about half-way: part red, part what lies behind.
    const Colour onTheCurve = pixelColourAt(shown, 615, 400);
    // The centre of this pixel is 4.5 across and 19.5 up from the circle's centre, a distance of
    // about 20.0: right on the curve, so it must lie between the two colours.
    EXPECT_GT(onTheCurve[0], corner[0]);
    EXPECT_LT(onTheCurve[0], kRed[0]);
    // About 19.1 from the circle's centre, less than a pixel inside the radius, and already in
    // full colour.
    EXPECT_EQ(pixelColourAt(shown, 606, 406), kRed) << "just inside the curve";
    // Pixel (604, 404) is about 2 pixels outside the curve and (600, 400) almost 8, so the nearer
    // one is darker, just as along a straight side.
    EXPECT_LT(brightnessAt(shown, 604, 404), brightnessAt(shown, 600, 400)) << "the edge follows the curve";

    const Reply tooRound = orderInReply(vell, makeRect(500, 500, 10, 10), windowLevels::normal, {{"cornerRadius", 101}});
    EXPECT_FALSE(tooRound.ok());
}

// A window that asks the window server to blur what lies behind it shows, through its clear pixels, the window behind
// blurred: the sharp boundary of two colours there becomes a blend near it, while each side keeps its colour farther
// off; behind the window's frame nothing else changes.
TEST_F(WorldWindowImageTest, ABlurredWindowBlendsWhatLiesBehindItWithinItsFrameOnly) {
    // 200 by 100 points at (100, 200): red left of x = 200, green right of it.
    const WindowNumber behind = orderIn(vell, makeRect(100, 200, 200, 100));
    // The window starts at pixel 200 and its image splits at column 200, which puts the boundary
    // at display column 400, or x = 200 points.
    ASSERT_TRUE(setImage(vell, behind, codec::encode(splitImage(400, 200, 2, kRed, kGreen))).ok());
    // Over the boundary, from y = 220 to 280.
    const WindowNumber material =
        orderIn(vell, makeRect(130, 220, 140, 60), windowLevels::normal, {{"backgroundBlurRadius", 10}});
    // The image is clear, so without the blur the two colours behind would show through unchanged.
    ASSERT_TRUE(setImage(vell, material, codec::encode(solidImage(280, 120, 2, kNothing))).ok());

    const ItemImage whole = renderDisplay(world, display);
    const Colour beside = pixelColourAt(whole, 398, 500);
    EXPECT_NE(beside, kRed) << "one point left of the boundary, blended";
    // Pure red has 30 in its green channel; a higher value can only come from the green window
    // half beyond the boundary.
    EXPECT_GT(beside[1], 30) << "with the green beyond it";
    // Column 280 is 140 points, inside the blurring window, whose left edge is at 130: an even
    // area stays the same when blurred.
    EXPECT_EQ(pixelColourAt(whole, 280, 500), kRed) << "60 points from the boundary";
    EXPECT_EQ(pixelColourAt(whole, 500, 500), kGreen);
    // Row 430 is 215 points and the blurring window starts at 220, so the same column is still
    // pure red here.
    EXPECT_EQ(pixelColourAt(whole, 398, 430), kRed) << "above the blurring window, as sharp as it was";

    const auto blur = [&](SessionId caller, const json& radius) {
        return service.handle(caller, "windowServer.setWindowBackgroundBlurRadius",
                              {{"window", material}, {"radius", radius}});
    };
    for (const json& refused : {json(-1), json(101), json("far")}) EXPECT_FALSE(blur(vell, refused).ok()) << refused;
    EXPECT_FALSE(blur(stranger, 0).ok());
    EXPECT_FALSE(orderInReply(vell, makeRect(0, 0, 10, 10), windowLevels::normal, {{"backgroundBlurRadius", 101}}).ok());
    // A radius of 0 is accepted and switches the blur off.
    ASSERT_TRUE(blur(vell, 0).ok());
    EXPECT_EQ(pixelColourAt(renderDisplay(world, display), 398, 500), kRed) << "no longer blurred";
}

// The window server draws the whole display before it cuts out a band of rows or a capture's rectangle, so that what a
// blur reads past the cut is there: the bands fit together, and a capture is its part of the whole.
TEST_F(WorldWindowImageTest, ACaptureOfPartOfTheDisplayIsThatPartOfTheWholeBlursIncluded) {
    const WindowNumber behind = orderIn(vell, makeRect(100, 200, 200, 100));
    ASSERT_TRUE(setImage(vell, behind, codec::encode(splitImage(400, 200, 2, kRed, kGreen))).ok());
    const WindowNumber material =
        orderIn(vell, makeRect(130, 220, 140, 60), windowLevels::normal,
                {{"backgroundBlurRadius", 10}, {"hasShadow", true}});
    ASSERT_TRUE(setImage(vell, material, codec::encode(solidImage(280, 120, 2, kNothing))).ok());
    const ItemImage whole = world.screenshot({.display = display}).value();
    // The rectangle lies inside the blurring window and holds the colour boundary at x = 200, so
    // pixels near its sides depend on what lies outside the cut.
    const ItemImage part = world.screenshot({.display = display, .sourceRect = makeRect(180, 240, 50, 20)}).value();
    // The source rectangle is in points and the cut in pixels: (180, 240, 50, 20) becomes (360,
    // 480, 100, 40).
    EXPECT_EQ(part, cutOut(whole, 360, 480, 100, 40));
}

TEST_F(WorldWindowImageTest, AWholeDisplayInBandsOfRowsIsTheWholeDisplayToThePixel) {
    ASSERT_TRUE(setImage(vell, window, codec::encode(solidImage(100, 80, 2, kRed))).ok());
    // At scale 2 its left edge falls on pixel 240.5 and its top on 421.5, so rounding that
    // differed from band to band would show as a seam.
    orderIn(vell, makeRect(120.25, 210.75, 33.5, 17.25));  // a panel whose edges fall between pixels
    // Over both, a material with a shadow, whose blur reads past every band's edges.
    const WindowNumber material =
        orderIn(vell, makeRect(110, 205, 30, 30), windowLevels::normal,
                {{"backgroundBlurRadius", 8}, {"hasShadow", true}});
    ASSERT_TRUE(setImage(vell, material, codec::encode(solidImage(60, 60, 2, kNothing))).ok());
    const ItemImage whole = renderDisplay(world, display);
    // Asking for no rows gives an image that has the display's width and scale but no pixels, to
    // which the bands are appended.
    ItemImage stitched = renderDisplay(world, display, 0, 0);
    EXPECT_EQ(stitched.height, 0);
    // Seven does not divide 1600: after 228 full bands 4 rows remain. The last band therefore
    // comes out shorter, and the height grows by what each band really holds.
    for (int first = 0; first < displayPixelHeight(world, display); first += 7) {
        const ItemImage band = renderDisplay(world, display, first, 7);
        stitched.rgba.insert(stitched.rgba.end(), band.rgba.begin(), band.rgba.end());
        stitched.height += band.height;
    }
    // Compares size, scale and every pixel, so a row lost, repeated or blurred differently at a
    // band's edge would fail the test.
    EXPECT_EQ(stitched, whole);
}

}  // namespace
}  // namespace vell::sim::test
