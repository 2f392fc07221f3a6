/*
 * Exercises gradients in three ways: their JSON form, their equality and hashing as values, and
 * what they draw and average to. The coding tests go through encodeZelGradient and
 * decodeZelGradient, whose errors put the path to the offending stop in front of the message. The
 * drawing tests build a platform gradient, sample it at a location, average several samples and
 * render an image view into a bitmap.
 */
#include "Platform/Graphics/BitmapContext.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Vocabulary/ZelColorCoding.h"
#include "Vell/Vocabulary/ZelGradient.h"
#include "Vell/Vocabulary/ZelGradientCoding.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <limits>
#include <string>
#include <unordered_set>

namespace vell {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::DoubleNear;

const CGColor kWhite{ColorSpace::sRGB, {1, 1, 1, 1}};
const CGColor kBlack{ColorSpace::sRGB, {0, 0, 0, 1}};
// The hashing test sets this colour against an sRGB one with the same four numbers, so its space
// has to stay different from sRGB.
const CGColor kClearRed{ColorSpace::displayP3, {1, 0, 0, 0}};
// The stored form of sRGB, spliced into the expected text of the default gradient.
const char kSRGBProfile[] = "c1JHQiBJRUM2MTk2Ni0yLjE=";

// Returns the message of the decoding error, or "decoded" when nothing is thrown, so a caller can
// check either outcome with one comparison. Only SettingsDecodingError is turned into text; a
// parse error from malformed test data passes through and fails the test.
template <class Decode>
std::string decodingFailure(const char* stored, Decode decode) {
    try {
        static_cast<void>(decode(Json::parse(stored)));
    } catch (const SettingsDecodingError& error) {
        return error.what();
    }
    return "decoded";
}

TEST(ZelGradientCodingTest, TheDefaultGradientIsWrittenAsTwoStopsAndReadsBackEqual) {
    const Json encoded = encodeZelGradient(ZelGradient::defaultGradient());
    EXPECT_EQ(encoded.dump(), std::string(R"({"stops":[)") +
                                  R"({"color":{"components":[1.0,1.0,1.0,1.0],"colorSpace":")" + kSRGBProfile +
                                  R"("},"location":0.0},)" +
                                  R"({"color":{"components":[0.0,0.0,0.0,1.0],"colorSpace":")" + kSRGBProfile +
                                  R"("},"location":1.0}]})");
    EXPECT_EQ(decodeZelGradient(encoded), ZelGradient::defaultGradient());
    // A gradient without stops is a legal value, written as an empty array and not as a missing
    // key, which the decoder refuses.
    EXPECT_EQ(encodeZelGradient(ZelGradient{}).dump(), R"({"stops":[]})");
    EXPECT_TRUE(decodeZelGradient(Json::parse(R"({"stops":[]})")).stops.empty());
}

TEST(ZelGradientCodingTest, StopsReadInStoredOrderWithAnyLocationsAndHowManyThereAre) {
    ZelGradient many;
    // Locations run from 5 down to -294, so sorting or clamping them on either side would break
    // the equality below.
    for (int index = 0; index < 300; ++index) many.stops.push_back({index % 2 ? kWhite : kClearRed, 5.0 - index});
    many.stops.push_back({kBlack, -1e300});
    // Dumping and parsing again sends the numbers through text, so -1e300 has to survive as
    // written digits and not merely as a double passed along in memory.
    const ZelGradient decoded = decodeZelGradient(Json::parse(encodeZelGradient(many).dump()));
    EXPECT_EQ(decoded, many) << "decreasing, out-of-range locations and 301 stops as stored";
    const ZelGradient swapped{{many.stops[1], many.stops[0]}};
    EXPECT_NE((ZelGradient{{many.stops[0], many.stops[1]}}), swapped) << "order makes the gradient";

    // Unknown keys appear both in the stop and in the gradient, and the location is a JSON
    // integer, which has to be accepted as a number.
    const Json extra = Json::parse(std::string(R"({"stops":[{"color":{"components":[0.5,1],"colorSpace":"RGV2aWNlIEdyYXk="},"location":2,"x":1}],"y":[]})"));
    EXPECT_EQ(decodeZelGradient(extra), (ZelGradient{{{CGColor{ColorSpace::deviceGray, {0.5, 1}}, 2}}}));
}

TEST(ZelGradientCodingTest, WhatDoesNotReadSaysWhyAndWhere) {
    const auto gradient = [](const Json& json) { return decodeZelGradient(json); };
    // The path in front of the message grows with the depth of the fault: the stop, then its
    // color, then that colour's colorSpace. In the row with two stops the first one is good, so
    // "stops[1]" shows that the index is the zero-based position of the failing stop.
    const struct {
        const char* stored;
        const char* message;
    } cases[] = {
        {R"([])", "type mismatch: a gradient is not a JSON object"},
        {R"({})", "key not found: stops"},
        {R"({"stops":{}})", "type mismatch: stops is not an array"},
        {R"({"stops":[7]})", "stops[0]: type mismatch: a stop is not a JSON object"},
        {R"({"stops":[{"location":0}]})", "stops[0]: key not found: color"},
        {R"({"stops":[{"color":{"components":[0.5,1],"colorSpace":"RGV2aWNlIEdyYXk="}}]})",
         "stops[0]: key not found: location"},
        {R"({"stops":[{"color":{"components":[0.5,1],"colorSpace":"RGV2aWNlIEdyYXk="},"location":"0"}]})",
         "stops[0]: type mismatch: location is not a number"},
        {R"({"stops":[{"color":{"components":[0.5,1],"colorSpace":"RGV2aWNlIEdyYXk="},"location":0},)"
         R"({"color":{"components":[0.5,1],"colorSpace":"AAAA"},"location":1}]})",
         "stops[1].color.colorSpace: Invalid ICC profile data"},
        {R"({"stops":[{"color":{"colorSpace":"RGV2aWNlIEdyYXk="},"location":0}]})",
         "stops[0].color: key not found: components"},
        {R"({"stops":[{"color":{"components":[0.5,0.5,0.5,1],"colorSpace":"RGV2aWNlIEdyYXk="},"location":0}]})",
         "stops[0].color: Invalid color space or components"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.stored);
        EXPECT_EQ(decodingFailure(example.stored, gradient), example.message);
    }
    // A stop decoded by itself reports "color" without "stops[0]", because the index is known only
    // to the gradient around it.
    const auto stop = [](const Json& json) { return decodeColorStop(json); };
    EXPECT_EQ(decodingFailure(R"({"color":{"components":[1],"colorSpace":"RGV2aWNlIEdyYXk="},"location":0})", stop),
              "color: Invalid color space or components");
}

TEST(ZelGradientCodingTest, AStopThatCannotBeWrittenNamesItsPlace) {
    // Encoding errors use the same path notation as decoding errors. The first row fails in a
    // colour and the second in a location, so both parts of a stop are covered.
    const struct {
        ZelGradient gradient;
        const char* message;
    } cases[] = {
        {{{{kWhite, 0}, {CGColor{ColorSpace::sRGB, {}}, 1}}}, "stops[1].color: Missing color components"},
        {{{{kWhite, std::numeric_limits<double>::infinity()}}}, "stops[0].location: Unable to encode inf directly in JSON"},
    };
    for (const auto& [gradient, message] : cases) {
        try {
            static_cast<void>(encodeZelGradient(gradient));
            ADD_FAILURE() << "encoded";
        } catch (const SettingsEncodingError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(ZelGradientValueTest, EqualValuesHashAlikeWithNegativeAndPositiveZeroTheSame) {
    // The two zeros compare equal but differ in their bits. A hash over the raw bytes would tell
    // them apart, and unordered containers would then treat equal stops as different.
    const ZelGradient::ColorStop negative{kBlack, -0.0};
    const ZelGradient::ColorStop positive{kBlack, 0.0};
    EXPECT_EQ(negative, positive);
    EXPECT_EQ(std::hash<ZelGradient::ColorStop>{}(negative), std::hash<ZelGradient::ColorStop>{}(positive));
    EXPECT_EQ(std::hash<ZelGradient>{}(ZelGradient{{negative}}), std::hash<ZelGradient>{}(ZelGradient{{positive}}));
    const std::unordered_set<ZelColor> colors{{kClearRed}, {kClearRed}, {CGColor{ColorSpace::sRGB, {1, 0, 0, 0}}}};
    EXPECT_EQ(colors.size(), 2u) << "the same numbers in another space are another colour";
    // The default gradient and its copy read back from JSON collapse into one entry; the empty
    // gradient is the second.
    const std::unordered_set<ZelGradient> gradients{ZelGradient::defaultGradient(), decodeZelGradient(
        encodeZelGradient(ZelGradient::defaultGradient())), ZelGradient{}};
    EXPECT_EQ(gradients.size(), 2u);
}

// The drawing operations are the main actor's.
class ZelGradientDrawingTest : public test::VirtualTimeFixture {};

// Compares the space exactly but the components within 1e-12, since interpolating and averaging
// round. A failed ASSERT leaves only this helper, not the calling test; the one on the size keeps
// the loop from indexing past the end of the colour's components.
void expectComponents(const std::optional<CGColor>& color, ColorSpace space, std::vector<double> components) {
    ASSERT_TRUE(color);
    EXPECT_EQ(color->space, space);
    ASSERT_EQ(color->components.size(), components.size());
    for (std::size_t index = 0; index < components.size(); ++index) {
        EXPECT_THAT(color->components[index], DoubleNear(components[index], 1e-12)) << index;
    }
}

TEST_F(ZelGradientDrawingTest, WithAlphaFadesEveryColourAndKeepsTheLocations) {
    const ZelGradient faded = ZelGradient::defaultGradient().withAlpha(0.5);
    EXPECT_EQ(faded, (ZelGradient{{{CGColor{ColorSpace::sRGB, {1, 1, 1, 0.5}}, 0},
                                   {CGColor{ColorSpace::sRGB, {0, 0, 0, 0.5}}, 1}}}));
    EXPECT_EQ(ZelGradient{}.withAlpha(0.5), ZelGradient{});
    // With no components there is no alpha to set, so the stop passes through with its location.
    // nsGradient differs here: it leaves such a stop out.
    const ZelGradient odd{{{CGColor{ColorSpace::sRGB, {}}, 0.3}}};
    EXPECT_EQ(odd.withAlpha(0.5), odd) << "a colour that cannot be copied stays";
}

TEST_F(ZelGradientDrawingTest, ThePlatformGradientLeavesOutStopsWhoseColoursDoNotFit) {
    EXPECT_FALSE(ZelGradient{}.nsGradient(ColorSpace::sRGB));
    // The middle stop has one component where sRGB takes four. Colour and location must go
    // together: if only the colour were dropped, black would move up to 0.5.
    const ZelGradient gradient{{{kWhite, 0}, {CGColor{ColorSpace::sRGB, {1}}, 0.5}, {kBlack, 1}}};
    const auto platform = gradient.nsGradient(ColorSpace::extendedSRGB);
    ASSERT_TRUE(platform);
    ASSERT_EQ(platform->stops().size(), 2u);
    EXPECT_EQ(platform->stops()[1].location, 1) << "its location went with it";
    // With the middle stop gone, 0.5 lies halfway between white and black, hence 0.5 in each
    // colour channel. The answer comes in extended display P3 although the stops are sRGB.
    expectComponents(gradient.color(0.5), ColorSpace::extendedDisplayP3, {0.5, 0.5, 0.5, 1});
    // Past the last stop its colour holds, so location 2 gives the black of location 1.
    expectComponents(ZelGradient::defaultGradient().color(2), ColorSpace::extendedDisplayP3, {0, 0, 0, 1});
    EXPECT_FALSE(ZelGradient{}.color(0.5));
}

TEST_F(ZelGradientDrawingTest, TheAverageSamplesEachStepFromStartToEnd) {
    // Without stops there is nothing to sample and no colour comes back. The next call shows that
    // nullopt as the space means extended display P3.
    EXPECT_FALSE(ZelGradient{}.averageColor(std::nullopt, false));
    // 0, 0.5 and 1: white, mid grey, black.
    expectComponents(ZelGradient::defaultGradient().averageColor(std::nullopt, false), ColorSpace::extendedDisplayP3,
                     {0.5, 0.5, 0.5, 1});
    // The samples have alpha 1, 0.5 and 0, which average to 0.5, while red stays at 1 and is not
    // dimmed by the fading. Passing true as the second argument makes the result opaque instead.
    const ZelGradient fading{{{CGColor{ColorSpace::sRGB, {1, 0, 0, 1}}, 0}, {CGColor{ColorSpace::sRGB, {1, 0, 0, 0}}, 1}}};
    expectComponents(fading.averageColor(ColorSpace::sRGB, false), ColorSpace::sRGB, {1, 0, 0, 0.5});
    expectComponents(fading.averageColor(ColorSpace::sRGB, true), ColorSpace::sRGB, {1, 0, 0, 1});
    // A grey space is not worked in.
    expectComponents(fading.averageColor(ColorSpace::deviceGray, false), ColorSpace::extendedDisplayP3, {1, 0, 0, 0.5});
    // Three stops, out of order: samples at 0, 1/3, 2/3 and 1 of red at 1, green at 0 and blue at 0.5.
    const ZelGradient three{{{CGColor{ColorSpace::sRGB, {1, 0, 0, 1}}, 1},
                             {CGColor{ColorSpace::sRGB, {0, 1, 0, 1}}, 0},
                             {CGColor{ColorSpace::sRGB, {0, 0, 1, 1}}, 0.5}}};
    // By location the order is green, blue, red. The sample at 1/3 is 1/3 green and 2/3 blue, the
    // one at 2/3 is 2/3 blue and 1/3 red, and the ends are pure green and pure red. Each channel
    // adds up to 4/3, so the average over four samples is 1/3. Taking the stops in stored order
    // would give other numbers.
    expectComponents(three.averageColor(ColorSpace::displayP3, false), ColorSpace::displayP3,
                     {(0 + 0 + 1.0 / 3 + 1) / 4, (1 + 1.0 / 3 + 0 + 0) / 4, (0 + 2.0 / 3 + 2.0 / 3 + 0) / 4, 1});
}

TEST_F(ZelGradientDrawingTest, TheImageViewDrawsTheGradientWheneverItIsShown) {
    // Two outcomes are kept apart: a gradient without stops still gives a view, one that is clear,
    // while the colour space value 7, forced in by a cast, gives no view at all.
    const auto clear = ZelGradient{}.imageView({4, 2}, RGBColorSpace::sRGB);
    ASSERT_TRUE(clear);
    EXPECT_TRUE(std::holds_alternative<ClearColorView>(*clear));
    EXPECT_FALSE(ZelGradient::defaultGradient().imageView({4, 2}, static_cast<RGBColorSpace>(7)));
    const auto view = ZelGradient::defaultGradient().imageView({4, 2}, RGBColorSpace::sRGBLinear);
    ASSERT_TRUE(view);
    // get_if yields null when the variant holds another kind of view, so the assertion has to come
    // before the image is used.
    const NSImage* image = std::get_if<NSImage>(&*view);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (Size{4, 2}));
    EXPECT_FALSE(image->isFlipped());
    auto context = BitmapContext::create(4, 2, 8, 0, ColorSpace::sRGB, kPremultipliedLast32Big);
    {
        // draw takes no context of its own and relies on the one this scope makes current. The
        // inner block ends the scope before the pixels are read.
        GraphicsContextScope scope(*context);
        EXPECT_TRUE(image->draw(Rect{Point{0, 0}, Size{4, 2}}));
    }
    const ImageRef pixels = context->makeImage();
    // Only the order of brightness along the row is compared, so the check does not depend on how
    // the linear gradient is converted and rounded to 8 bits. Alpha can be exact because both
    // stops are opaque.
    EXPECT_GT(pixels->pixel(0, 0).red, pixels->pixel(3, 0).red) << "white on the left, black on the right";
    EXPECT_EQ(pixels->pixel(3, 1).alpha, 255);
}

}  // namespace
}  // namespace vell
