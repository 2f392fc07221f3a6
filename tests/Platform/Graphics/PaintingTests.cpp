/*
 * Checks path geometry first, then what PainterContext puts into a real QImage. The geometry tests
 * ask contains, bounds and outlines without painting. The drawing tests hand a callback to
 * paintedWith, which paints it onto a fresh transparent image, and then read single pixels back.
 * Paths use y up while image rows count down from the top, so row r covers y from 19 - r to 20 -
 * r.
 */
#include "Platform/Graphics/PainterContext.h"
#include "Platform/Graphics/QtPath.h"

#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>

#include <functional>

namespace vell {
namespace {

// A 20 x 20 rectangle with a 10 x 10 one inside it.
NSBezierPath framedSquare(WindingRule rule) {
    // Both rectangles are built the same way and so wind the same way: a point in the inner one
    // has winding number 2, which is non-zero but even. With opposite directions the non-zero rule
    // would leave a hole as well.
    NSBezierPath path = NSBezierPath::rect(makeRect(0, 0, 20, 20));
    path.append(NSBezierPath::rect(makeRect(5, 5, 10, 10)));
    path.setWindingRule(rule);
    return path;
}

TEST(PathWindingRules, AnInnerOutlineIsAHoleOnlyUnderTheEvenOddRule) {
    EXPECT_TRUE(framedSquare(WindingRule::nonZero).contains({10, 10}));
    EXPECT_FALSE(framedSquare(WindingRule::evenOdd).contains({10, 10}));
    for (const WindingRule rule : {WindingRule::nonZero, WindingRule::evenOdd}) {
        EXPECT_TRUE(framedSquare(rule).contains({2, 2}));
        EXPECT_FALSE(framedSquare(rule).contains({25, 10}));
    }
}

TEST(PathUnion, OverlappingShapesBecomeOneOutlineCoveringBoth) {
    const NSBezierPath united =
        unitedPath(NSBezierPath::rect(makeRect(0, 0, 20, 10)), NSBezierPath::oval(makeRect(15, 0, 10, 10)));
    // Appending one shape to the other would leave two outlines; a true union merges them where
    // they overlap, between x 15 and 20.
    ASSERT_EQ(united.outlines().size(), 1u);
    EXPECT_TRUE(united.contains({5, 5}));
    EXPECT_TRUE(united.contains({24, 5}));
    // Inside the bounds but outside the circle: the centre is (20, 5) with radius 5, and this
    // point is about 6.4 away.
    EXPECT_FALSE(united.contains({24.5, 0.5}));
    EXPECT_EQ(united.bounds(), makeRect(0, 0, 25, 10));
}

const CGColor kRed{ColorSpace::sRGB, {1, 0, 0, 1}};
const CGColor kBlue{ColorSpace::sRGB, {0, 0, 1, 1}};

// A 20 x 20 point image at scale 1, transparent, drawn into through the context.
QImage paintedWith(const std::function<void(DrawingContext&)>& draw) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter must end before the image is returned, so it lives in a block of its own,
        // and the context that refers to it ends first.
        QPainter painter(&image);
        PainterContext context(painter, 20);
        draw(context);
    }
    return image;
}

// Drawing coordinates have y up: the bottom rows of the image are the low y.
TEST(PainterContextDrawing, FillsWithYUpWithinItsClip) {
    const QImage image = paintedWith([](DrawingContext& context) {
        context.saveGState();
        context.clip(framedSquare(WindingRule::evenOdd));
        context.fill(NSBezierPath::rect(makeRect(0, 0, 20, 10)), kRed);
        context.restoreGState();
        context.fill(NSBezierPath::rect(makeRect(0, 18, 2, 2)), kBlue);
    });
    EXPECT_EQ(image.pixelColor(2, 17), QColor(Qt::red)) << "low y, bottom of the image";
    // Row 12 covers y 7 to 8, inside both the filled rectangle and the hole from 5 to 15, so the
    // clip alone keeps it empty.
    EXPECT_EQ(image.pixelColor(10, 12).alpha(), 0) << "the clip's hole";
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0) << "above the fill";
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue)) << "the clip ended with the restored state";
}

TEST(PainterContextDrawing, GradientsRunAcrossOrUpTheirRectangle) {
    const auto gradient = *NSGradient::create({kRed, kBlue}, {0, 1}, ColorSpace::sRGB);
    const QImage across = paintedWith([&](DrawingContext& context) {
        context.drawGradient(gradient, makeRect(0, 0, 20, 20), GradientDirection::leftToRight);
    });
    // The first column's middle lies at 0.025, which gives a red of about 249; the looser bound
    // leaves room for the way Qt samples gradients.
    EXPECT_GT(across.pixelColor(0, 10).red(), 230);
    EXPECT_GT(across.pixelColor(19, 10).blue(), 230);
    const QImage up = paintedWith([&](DrawingContext& context) {
        context.drawGradient(gradient, makeRect(0, 0, 20, 20), GradientDirection::bottomToTop);
    });
    EXPECT_GT(up.pixelColor(10, 19).red(), 230) << "the first colour at the bottom";
    EXPECT_GT(up.pixelColor(10, 0).blue(), 230);
}

// The shadow spreads over its blur beyond the shape and fades out, none of it farther away.
TEST(PainterContextDrawing, AShadowFadesOutOverItsBlurAroundTheShape) {
    const QImage image = paintedWith([](DrawingContext& context) {
        context.drawShadow(NSBezierPath::rect(makeRect(8, 8, 4, 4)), CGColor{ColorSpace::sRGB, {0, 0, 0, 1}}, 4);
    });
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 255) << "the shape itself";
    // Row 13 lies 1 to 2 points below the shape's edge at y 8, row 15 lies 3 to 4 below, and row
    // 19 lies 7 to 8 below, past the blur of 4.
    const int near = image.pixelColor(10, 13).alpha();
    const int farther = image.pixelColor(10, 15).alpha();
    EXPECT_GT(near, farther);
    EXPECT_GT(near, 0);
    EXPECT_LT(near, 255);
    EXPECT_EQ(image.pixelColor(10, 19).alpha(), 0);
}

}  // namespace
}  // namespace vell
