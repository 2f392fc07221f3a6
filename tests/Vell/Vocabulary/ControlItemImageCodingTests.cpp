/*
 * Checks the JSON form of an image set: a name and the hidden and visible images, each an object
 * whose one known key tells the kind of image and holds its payload under _0. Sets are written and
 * compared as text, read back and compared for equality, and read from damaged text to see which
 * reason the error gives.
 */
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Vocabulary/ControlItemImageCoding.h"
#include "tests/Support/PlistDataOfText.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using test::plistDataOf;

using SetName = ControlItemImageSet::Name;
using ::testing::HasSubstr;

std::string text(const PlistData& data) { return std::string(data.begin(), data.end()); }

TEST(ControlItemImageCodingTest, EachImageIsOneKeyHoldingItsPayloadUnderUnderscoreZero) {
    // The built-in name is itself written as a key with an empty object, one level below _0. The
    // bytes 0, 1, 2 and 255 become the Base64 text AAEC/w==, with its slash not escaped. Comparing
    // the text also fixes the order of the keys.
    const ControlItemImageSet set{SetName::chevronDown, ControlItemImage::builtin(ControlItemImage::ImageBuiltinName::chevronSmall),
                                  ControlItemImage::data({0, 1, 2, 0xff})};
    EXPECT_EQ(text(encodeControlItemImageSet(set)),
              R"json({"name":"Chevron (Down)","hidden":{"builtin":{"_0":{"chevronSmall":{}}}},"visible":{"data":{"_0":"AAEC/w=="}}})json");
    EXPECT_EQ(text(encodeControlItemImageSet(Defaults::defaultZelIconSet())),
              R"({"name":"Zel Cube","hidden":{"catalog":{"_0":"ZelCubeStroke"}},"visible":{"catalog":{"_0":"ZelCubeFill"}}})");
}

TEST(ControlItemImageCodingTest, EverySetReadsBackAsItWasWritten) {
    // Empty data and data with a zero byte inside are included, since neither may turn into a
    // missing image or be cut short.
    const ControlItemImageSet sets[] = {
        Defaults::defaultZelIconSet(),
        {SetName::custom, ControlItemImage::data({}), ControlItemImage::data({'P', 'N', 'G', 0, 7})},
        {SetName::arrow, ControlItemImage::symbol("arrowshape.left"), ControlItemImage::builtin(ControlItemImage::ImageBuiltinName::chevronLarge)},
    };
    for (const ControlItemImageSet& set : sets) EXPECT_EQ(decodeControlItemImageSet(encodeControlItemImageSet(set)), set);
    // The loop takes custom as the last name and the values as running from zero without gaps. A
    // name added after custom would not be reached.
    for (std::size_t name = 0; name <= static_cast<std::size_t>(SetName::custom); ++name) {
        EXPECT_EQ(controlItemImageSetName(rawValue(static_cast<SetName>(name))), static_cast<SetName>(name));
    }
}

TEST(ControlItemImageCodingTest, KeysNamingNoCaseAreIgnored) {
    // Here x stands beside the built-in name and y beside the kind, so unknown keys are passed
    // over at both levels.
    const auto set = decodeControlItemImageSet(plistDataOf(
        R"({"name":"Dot","hidden":{"builtin":{"_0":{"chevronSmall":{},"x":1}},"y":2},"visible":{"symbol":{"_0":"a"}}})"));
    EXPECT_EQ(set.hidden, ControlItemImage::builtin(ControlItemImage::ImageBuiltinName::chevronSmall));
}

TEST(ControlItemImageCodingTest, DataThatIsNoSetSaysWhy) {
    const std::string image = R"({"symbol":{"_0":"eye"}})";
    // The count covers known keys only, so an empty object and the unknown name chevron both count
    // as none, while symbol together with data counts as two. Set names are matched by case:
    // Custom reads, custom does not. A bare string in place of the built-in object is reported
    // with its full path.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"name":"Custom","hidden":{},"visible":)" + image + "}", "Invalid number of keys found, expected one."},
        {R"({"name":"Custom","hidden":{"symbol":{"_0":"a"},"data":{"_0":""}},"visible":)" + image + "}",
         "Invalid number of keys found, expected one."},
        {R"({"name":"custom","hidden":)" + image + R"(,"visible":)" + image + "}", "no image set named"},
        {R"({"name":"Dot","hidden":{"data":{"_0":"AA="}},"visible":)" + image + "}", "not valid Base64"},
        {R"({"name":"Dot","hidden":{"builtin":{"_0":{}}},"visible":)" + image + "}",
         "Invalid number of keys found, expected one."},
        {R"({"name":"Dot","hidden":{"builtin":{"_0":{"chevron":{}}}},"visible":)" + image + "}",
         "Invalid number of keys found, expected one."},
        {R"({"name":"Dot","hidden":{"builtin":{"_0":"chevron"}},"visible":)" + image + "}",
         "ZelIcon.hidden.builtin._0: no built-in image named \"chevron\""},
        {R"({"name":"Dot","hidden":{"builtin":{"_0":3}},"visible":)" + image + "}", "expected an object"},
        {R"({"name":"Dot","hidden":{"symbol":{"0":"eye"}},"visible":)" + image + "}", "_0"},
        {R"({"name":"Dot","visible":)" + image + "}", "hidden"},
        {R"(["Dot"])", "expected an object"},
        {"{", "not JSON"},
    };
    for (const auto& [json, reason] : cases) {
        SCOPED_TRACE(json);
        // Only a decoding error is caught, so an exception of another type escapes and fails the
        // test, as does a decoding that succeeds.
        try {
            decodeControlItemImageSet(plistDataOf(json));
            ADD_FAILURE() << "decoded";
        } catch (const SettingsDecodingError& error) {
            EXPECT_THAT(error.what(), HasSubstr(reason));
        }
    }
    // Keys that name no kind do not count, as the platform's decoder has it.
    EXPECT_EQ(decodeControlItemImageSet(plistDataOf(R"({"name":"Dot","hidden":{"symbol":{"_0":"a"},"note":1},"visible":)" + image + "}")).hidden,
              ControlItemImage::symbol("a"));
}

TEST(ControlItemImageCodingTest, TextThatIsNotUTF8CannotBeEncoded) {
    // The byte c3 opens a two-byte UTF-8 sequence that is never finished. The symbol beside it is
    // valid, so one bad image is enough to refuse the whole set.
    const ControlItemImageSet set{SetName::custom, ControlItemImage::catalog("\xc3"), ControlItemImage::symbol("eye")};
    EXPECT_THROW(encodeControlItemImageSet(set), SettingsEncodingError);
}

}  // namespace
}  // namespace vell
