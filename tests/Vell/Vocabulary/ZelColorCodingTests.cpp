/*
 * Pins the JSON form of a colour: an object with its components and a Base64 text for its colour
 * space. encodeZelColor and decodeZelColor are run against each other, and one stored text is also
 * compared literally, since a round trip alone would not notice both sides changing together.
 * Failures arrive as SettingsEncodingError or SettingsDecodingError, and their exact messages are
 * part of what is checked.
 */
#include "Vell/Vocabulary/ZelColorCoding.h"

#include "Vell/Foundation/SettingsCodingError.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vell {
namespace {

using Json = nlohmann::ordered_json;

TEST(ZelColorCodingTest, EveryColourSpaceReadsBackAsTheSameColour) {
    // Grey takes two components and the RGB spaces four, alpha last. The display P3 colour has
    // alpha 0 and must still keep its other numbers, which premultiplying would wipe out.
    const ZelColor colors[] = {
        {CGColor{ColorSpace::deviceGray, {0.25, 1}}},
        {CGColor{ColorSpace::deviceRGB, {0.1, 0.2, 0.3, 0.4}}},
        {CGColor{ColorSpace::sRGB, {1, 0, 0, 1}}},
        {CGColor{ColorSpace::displayP3, {0, 0.5, 1, 0}}},
    };
    for (const ZelColor& color : colors) {
        const Json encoded = encodeZelColor(color);
        EXPECT_EQ(decodeZelColor(encoded), color) << encoded.dump();
    }
    // ordered_json keeps insertion order, so the dump also fixes that components come before
    // colorSpace.
    EXPECT_EQ(encodeZelColor(colors[2]).dump(),
              R"({"components":[1.0,0.0,0.0,1.0],"colorSpace":"c1JHQiBJRUM2MTk2Ni0yLjE="})");
    EXPECT_NE(decodeZelColor(encodeZelColor(colors[2])), (ZelColor{CGColor{ColorSpace::displayP3, {1, 0, 0, 1}}}))
        << "the same numbers in another space are another colour";
}

TEST(ZelColorCodingTest, AColourWithoutComponentsOrWithANumberJSONCannotHoldIsNotWritten) {
    // The JSON library dumps infinity and NaN as null, which would not read back as a number, so
    // they have to be refused while encoding. One sits in the first component and one in the
    // alpha, so both ends of the array are covered.
    const struct {
        const char* name;
        ZelColor color;
        std::string message;
    } cases[] = {
        {"no components", {CGColor{ColorSpace::sRGB, {}}}, "Missing color components"},
        {"infinite",
         {CGColor{ColorSpace::sRGB, {std::numeric_limits<double>::infinity(), 0, 0, 1}}},
         "Unable to encode inf directly in JSON"},
        {"NaN",
         {CGColor{ColorSpace::sRGB, {1, 0, 0, std::numeric_limits<double>::quiet_NaN()}}},
         "Unable to encode nan directly in JSON"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // A try block is used because the message is compared too. ADD_FAILURE reports the case
        // where nothing is thrown.
        try {
            static_cast<void>(encodeZelColor(example.color));
            ADD_FAILURE() << "encoded";
        } catch (const SettingsEncodingError& error) {
            EXPECT_EQ(std::string(error.what()), example.message);
        }
    }
}

TEST(ZelColorCodingTest, WhatDoesNotReadSaysWhy) {
    // The checks go from the shape of the object to the fit of its parts. In the last row both
    // parts read on their own, but three components do not suit a space that takes two.
    const struct {
        const char* stored;
        const char* message;
    } cases[] = {
        {R"([])", "type mismatch: a colour is not a JSON object"},
        {R"({"colorSpace":"RGV2aWNlIEdyYXk="})", "key not found: components"},
        {R"({"components":[0.5,1]})", "key not found: colorSpace"},
        {R"({"components":"0.5","colorSpace":"RGV2aWNlIEdyYXk="})", "type mismatch: components is not an array"},
        {R"({"components":[true,1],"colorSpace":"RGV2aWNlIEdyYXk="})", "type mismatch: components holds a non-number"},
        {R"({"components":[0.5,1],"colorSpace":"not Base64!"})", "type mismatch: colorSpace is not Base64 data"},
        {R"({"components":[0.5,1],"colorSpace":7})", "type mismatch: colorSpace is not Base64 data"},
        {R"({"components":[0.5,1],"colorSpace":""})", "colorSpace: Invalid ICC profile data"},
        {R"({"components":[0.5,0.5,1],"colorSpace":"RGV2aWNlIEdyYXk="})", "Invalid color space or components"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.stored);
        try {
            static_cast<void>(decodeZelColor(Json::parse(example.stored)));
            ADD_FAILURE() << "decoded";
        } catch (const SettingsDecodingError& error) {
            EXPECT_EQ(std::string(error.what()), example.message);
        }
    }
    EXPECT_EQ(decodeZelColor(Json::parse(R"({"components":[0.5,1],"colorSpace":"RGV2aWNlIEdyYXk=","extra":0})")),
              (ZelColor{CGColor{ColorSpace::deviceGray, {0.5, 1}}}))
        << "other keys are ignored";
}

}  // namespace
}  // namespace vell
