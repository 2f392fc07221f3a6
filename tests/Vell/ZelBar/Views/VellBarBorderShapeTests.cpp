/*
 * Checks the outline that a bar's border shape builds for a rectangle, with rounded corners in two
 * styles, an inset and an optionally missing top edge. Most tests flatten the resulting
 * QPainterPath into a list of elements and compare it, in drawing order, with a list written out
 * by hand or taken from another path. The render tests instead fill the path into a small image
 * and compare pixel coverage, which shows the visible result whatever curves produced it. No state
 * is shared between tests; each builds its own shapes and paths.
 */
#include "Vell/ZelBar/Views/VellBarBorderShape.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace vell {
namespace {

using Style = VellBarBorderShape::CornerStyle;

// One element of a Qt path as a list shows it; curves are a "C" with its two controls and end as three points.
struct OutlineElement {
    char kind;  // 'M', 'L', 'C' (first control), 'c' (second control or end)
    double x;
    double y;
};

// Coordinates match within a thousandth, which absorbs floating-point noise and the rounded
// constants used in the expected values, while the kind must match exactly. The gmock element
// matchers and EXPECT_EQ both compare through this operator.
bool operator==(const OutlineElement& left, const OutlineElement& right) {
    return left.kind == right.kind && std::abs(left.x - right.x) < 1e-3 && std::abs(left.y - right.y) < 1e-3;
}

// GoogleTest finds this by argument-dependent lookup and prints, for example, M(12, 0.5) on a
// failure instead of raw bytes.
std::ostream& operator<<(std::ostream& stream, const OutlineElement& element) {
    return stream << element.kind << '(' << element.x << ", " << element.y << ')';
}

std::vector<OutlineElement> outlineElements(const QPainterPath& path) {
    std::vector<OutlineElement> elements;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        // Qt stores a cubic as one CurveToElement followed by two CurveToDataElements, so the last
        // branch is reached by the second control and the end point. Both become 'c', and only
        // their order tells them apart.
        const char kind = element.type == QPainterPath::MoveToElement   ? 'M'
                          : element.type == QPainterPath::LineToElement ? 'L'
                          : element.type == QPainterPath::CurveToElement ? 'C'
                                                                         : 'c';
        elements.push_back({kind, element.x, element.y});
    }
    return elements;
}

// Builds the same three entries that outlineElements reads back from one cubicTo. The start point
// is absent because it is the end of the preceding element.
std::vector<OutlineElement> cubic(QPointF control1, QPointF control2, QPointF end) {
    return {{'C', control1.x(), control1.y()}, {'c', control2.x(), control2.y()}, {'c', end.x(), end.y()}};
}

// Joins pieces of an expected element list.
std::vector<OutlineElement> joined(std::initializer_list<std::vector<OutlineElement>> pieces) {
    std::vector<OutlineElement> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

constexpr double kCircularOffset = 0.4477152502;  // 1 − 0.5523: a circular control's distance from the corner

TEST(VellBarBorderShapeTest, AClosedOutlineIsARoundedRectangleInsideTheInset) {
    const VellBarBorderShape shape{.cornerRadius = 12, .cornerStyle = Style::circular, .insetAmount = 0.5};
    // The inset of 0.5 takes the radius from 12 to 11.5, so the corner arc still starts at x = 0.5
    // + 11.5 = 12. The offset is about 5.149, which puts the first control near x = 194.351.
    const double offset = 11.5 * kCircularOffset;
    EXPECT_THAT(outlineElements(shape.path(QRectF(0, 0, 200, 40))),
                testing::ElementsAreArray(joined({
                    {{'M', 12, 0.5}, {'L', 188, 0.5}},
                    cubic({199.5 - offset, 0.5}, {199.5, 0.5 + offset}, {199.5, 12}),
                    {{'L', 199.5, 28}},
                    cubic({199.5, 39.5 - offset}, {199.5 - offset, 39.5}, {188, 39.5}),
                    {{'L', 12, 39.5}},
                    cubic({0.5 + offset, 39.5}, {0.5, 39.5 - offset}, {0.5, 28}),
                    {{'L', 0.5, 12}},
                    cubic({0.5, 0.5 + offset}, {0.5 + offset, 0.5}, {12, 0.5}),
                })));
}

// The inset is taken off the radius before the limits apply. With 30 and 0.5 the radius would be
// 29.5, but the inset rectangle is 39 high, so it becomes 19.5. With 0.3 and 0.5 the difference is
// negative and the radius becomes 0, which starts the path at the inset corner itself.
TEST(VellBarBorderShapeTest, TheRadiusIsLimitedToHalfTheShorterSideAndNeverNegative) {
    const struct {
        double cornerRadius;
        double insetAmount;
        QPointF firstPoint;  // where the top edge starts: the radius in from the left
    } cases[] = {
        {30, 0.5, {0.5 + 19.5, 0.5}},
        {12, 0.5, {0.5 + 11.5, 0.5}},
        {0.3, 0.5, {0.5, 0.5}},
        {-4, 0, {0, 0}},
    };
    for (const auto& entry : cases) {
        const VellBarBorderShape shape{.cornerRadius = entry.cornerRadius, .cornerStyle = Style::circular,
                                       .insetAmount = entry.insetAmount};
        const QPainterPath path = shape.path(QRectF(0, 0, 200, 40));
        // The parentheses around the expected element keep the preprocessor from splitting its
        // braces at the commas into extra macro arguments.
        EXPECT_EQ(outlineElements(path).front(), (OutlineElement{'M', entry.firstPoint.x(), entry.firstPoint.y()}))
            << "corner radius " << entry.cornerRadius;
    }
    // The continuous style must also drop its curves at radius zero, leaving a move and four
    // lines, the last one returning to the start.
    const VellBarBorderShape square{.cornerRadius = 0.3, .cornerStyle = Style::continuous, .insetAmount = 0.5};
    EXPECT_THAT(outlineElements(square.path(QRectF(0, 0, 200, 40))),
                testing::ElementsAre(OutlineElement{'M', 0.5, 0.5}, OutlineElement{'L', 199.5, 0.5},
                                     OutlineElement{'L', 199.5, 39.5}, OutlineElement{'L', 0.5, 39.5},
                                     OutlineElement{'L', 0.5, 0.5}))
        << "a plain rectangle, closed";
}

// The open outline runs down the left side, along the bottom and up the right side, opposite to
// the closed outline, which sets off along the top to the right.
TEST(VellBarBorderShapeTest, WithoutRoundingAnOpenTopIsThreeLines) {
    const VellBarBorderShape shape{.cornerRadius = 0.3, .omitTopEdge = true, .insetAmount = 0.5};
    EXPECT_THAT(outlineElements(shape.path(QRectF(0, 0, 200, 40))),
                testing::ElementsAre(OutlineElement{'M', 0.5, 0.5}, OutlineElement{'L', 0.5, 39.5},
                                     OutlineElement{'L', 199.5, 39.5}, OutlineElement{'L', 199.5, 0.5}));
}

TEST(VellBarBorderShapeTest, AnOpenTopRunsFromTheTopLeftRoundTheBottomCornersToTheTopRight) {
    const double circular = 8 * kCircularOffset;
    // A continuous corner leaves the side 1.528 radii from the corner, here 12.224 instead of 8,
    // so the left side ends at y = 17.776. Its controls lie about 2.173 from the corner, against
    // about 3.582 for the circular style.
    const double extent = 8 * 1.528;
    const double continuous = extent * 0.1778;
    const struct {
        Style style;
        std::vector<OutlineElement> expected;
    } cases[] = {
        {Style::circular, joined({
                              {{'M', 0, 0}, {'L', 0, 22}},
                              cubic({0, 30 - circular}, {circular, 30}, {8, 30}),
                              {{'L', 92, 30}},
                              cubic({100 - circular, 30}, {100, 30 - circular}, {100, 22}),
                              {{'L', 100, 0}},
                          })},
        {Style::continuous, joined({
                                {{'M', 0, 0}, {'L', 0, 30 - extent}},
                                cubic({0, 30 - continuous}, {continuous, 30}, {extent, 30}),
                                {{'L', 100 - extent, 30}},
                                cubic({100 - continuous, 30}, {100, 30 - continuous}, {100, 30 - extent}),
                                {{'L', 100, 0}},
                            })},
    };
    for (const auto& entry : cases) {
        const VellBarBorderShape shape{.cornerRadius = 8, .cornerStyle = entry.style, .omitTopEdge = true};
        EXPECT_THAT(outlineElements(shape.path(QRectF(0, 0, 100, 30))), testing::ElementsAreArray(entry.expected));
    }
}

// Together these cases bracket the tolerance: a horizontal segment 0.4 below the top counts as the
// top edge, one 0.5 below does not. A path with no such edge comes back with its elements
// unchanged.
TEST(VellBarBorderShapeTest, OpeningFindsOnlyAWideSegmentAtTheTop) {
    const QRectF rect(0, 0, 100, 30);
    QPainterPath below;
    below.addRect(QRectF(0, 0.5, 100, 29.5));
    EXPECT_THAT(outlineElements(VellBarBorderShape::pathWithoutTopEdge(below, rect)),
                testing::ElementsAreArray(outlineElements(below)))
        << "half a point below the top is not on it";

    // The first segment lies close enough to the top, but spans only 0.5 horizontally, so it must
    // not be taken out.
    QPainterPath narrow;
    narrow.moveTo(50, 0);
    narrow.lineTo(50.5, 0.2);
    narrow.lineTo(50, 20);
    narrow.closeSubpath();
    EXPECT_THAT(outlineElements(VellBarBorderShape::pathWithoutTopEdge(narrow, rect)),
                testing::ElementsAreArray(outlineElements(narrow)))
        << "half a point wide is not an edge";

    // addRect starts at the top left and goes right, so the top edge is its first segment. The
    // opened result starts at that same point but goes down the left side, ending at (90, 0.4)
    // with no line back.
    QPainterPath nearlyTop;
    nearlyTop.addRect(QRectF(10, 0.4, 80, 20));
    EXPECT_THAT(outlineElements(VellBarBorderShape::pathWithoutTopEdge(nearlyTop, rect)),
                testing::ElementsAre(OutlineElement{'M', 10, 0.4}, OutlineElement{'L', 10, 20.4},
                                     OutlineElement{'L', 90, 20.4}, OutlineElement{'L', 90, 0.4}))
        << "the closing line ends the outline where the top edge began";

    // Taking out the only segment must leave nothing to draw.
    QPainterPath onlyTop;
    onlyTop.moveTo(0, 0);
    onlyTop.lineTo(100, 0);
    EXPECT_TRUE(VellBarBorderShape::pathWithoutTopEdge(onlyTop, rect).isEmpty());
}

// Each inset adds to the amount and leaves cornerRadius at 10. The radius is reduced only when the
// path is built, so reducing it here too would count the inset twice.
TEST(VellBarBorderShapeTest, InsetsAddUp) {
    const VellBarBorderShape shape{.cornerRadius = 10, .cornerStyle = Style::circular, .omitTopEdge = true};
    const VellBarBorderShape inset = shape.inset(1).inset(2);
    EXPECT_EQ(inset.insetAmount, 3);
    EXPECT_EQ(inset.cornerRadius, 10);
    EXPECT_EQ(inset.cornerStyle, Style::circular);
    EXPECT_TRUE(inset.omitTopEdge);
}

QImage filledOutline(const QPainterPath& path, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has uninitialized pixels, so without this fill the alpha outside the path would
    // be arbitrary.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Antialiasing makes the alpha of an edge pixel follow how much of it the path covers; the
    // comparisons below rely on that.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    return image;
}

// Each pixel as '#' (mostly covered), '+' (partly) or '.' (hardly), a row to a line.
std::string coverageRows(const QImage& image) {
    std::string rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // The limits are about three quarters and one quarter of 255: alpha 192 gives '#', 191
            // gives '+' and 63 gives '.'.
            rows += alpha > 191 ? '#' : alpha > 63 ? '+' : '.';
        }
        rows += '\n';
    }
    return rows;
}

// Counts positions that differ, plus the difference in length, so a missing row cannot go
// unnoticed. For example, "#+." against "##" gives 1 + 1 = 2.
int differingPixels(const std::string& drawn, const std::string& expected) {
    // The sizes are cast to int first because subtracting unsigned sizes would wrap around when
    // the drawn text is the shorter one.
    int count = std::abs(static_cast<int>(drawn.size()) - static_cast<int>(expected.size()));
    for (std::size_t index = 0; index < std::min(drawn.size(), expected.size()); ++index) {
        count += drawn[index] != expected[index];
    }
    return count;
}

TEST(VellBarBorderShapeRenderTest, CircularCornersDrawAsQtsRoundedRectangle) {
    const VellBarBorderShape shape{.cornerRadius = 6, .cornerStyle = Style::circular};
    const QRectF rect(0, 0, 24, 14);
    QPainterPath reference;
    reference.addRoundedRect(rect, 6, 6);
    const QImage drawn = filledOutline(shape.path(rect), QSize(24, 14));
    const QImage expected = filledOutline(reference, QSize(24, 14));
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 24; ++x) {
            // A difference of up to 8 in 255 is allowed for each pixel, since the two paths need
            // not use identical curve points.
            EXPECT_NEAR(qAlpha(drawn.pixel(x, y)), qAlpha(expected.pixel(x, y)), 8) << x << ", " << y;
        }
    }
}

TEST(VellBarBorderShapeRenderTest, ContinuousCornersEaseInFromTheSides) {
    // Two full reaches of 6 * 1.528 = 9.168 would overlap on the 14-pixel sides, so this size
    // covers corners that lack room, unlike radius 8 on a height of 30 above.
    const VellBarBorderShape shape{.cornerRadius = 6, .cornerStyle = Style::continuous};
    const std::string drawn = coverageRows(filledOutline(shape.path(QRectF(0, 0, 24, 14)), QSize(24, 14)));
    const std::string expected =
        "..++################++..\n"
        ".+####################+.\n"
        "+######################+\n"
        "+######################+\n"
        "########################\n"
        "########################\n"
        "########################\n"
        "########################\n"
        "########################\n"
        "########################\n"
        "+######################+\n"
        "+######################+\n"
        ".+####################+.\n"
        "..++################++..\n";
    // Two of the 336 pixels may differ, because coverage close to a limit can tip to the
    // neighbouring character.
    EXPECT_LE(differingPixels(drawn, expected), 2) << drawn;

    // The circular style must miss the same picture by more than that allowance; otherwise the
    // check above could not tell the two styles apart.
    const VellBarBorderShape circular{.cornerRadius = 6, .cornerStyle = Style::circular};
    const std::string round = coverageRows(filledOutline(circular.path(QRectF(0, 0, 24, 14)), QSize(24, 14)));
    EXPECT_GT(differingPixels(round, expected), 2) << "the styles differ where the corners meet the sides\n" << round;
}

}  // namespace
}  // namespace vell
