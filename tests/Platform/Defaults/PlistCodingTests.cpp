/*
 * Checks how property lists are turned into bytes and back, all in memory and without the tool.
 * Values made here go through encodeBinaryPlist and decodePlist and must come back equal. Bytes
 * laid out by hand, binary or XML, stand for files from other writers and for damaged ones. The
 * three functions report trouble differently: encodeBinaryPlist throws std::invalid_argument,
 * decodePlist answers an empty optional, and decodeDomain answers either a DecodedDomain or a
 * DomainDecodingError. Nesting is tested around a bound of 256 levels, for which the helpers that
 * build deep arrays exist.
 */
#include "Platform/Defaults/PlistCoding.h"
#include "tests/Platform/Defaults/HandMadePlist.h"
#include "tests/Platform/Defaults/PlistSamples.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"

#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>

namespace vell {
namespace {

using namespace std::chrono_literals;

// Encodes and decodes once. A failed decode is recorded and replaced by `false`, so the caller
// goes on to an ordinary mismatch instead of reading an empty optional.
PlistValue roundTrip(const PlistValue& value) {
    const auto decoded = decodePlist(encodeBinaryPlist(value));
    EXPECT_TRUE(decoded.has_value());
    return decoded.value_or(PlistValue(false));
}

TEST(PlistCodingTest, WritesBinaryPropertyLists) {
    EXPECT_TRUE(encodeBinaryPlist(test::everyKindSample()).starts_with("bplist00"));
}

TEST(PlistCodingTest, KeepsEveryKindAndNestingThroughABinaryFile) {
    const PlistValue sample = test::everyKindSample();
    const PlistValue decoded = roundTrip(sample);
    EXPECT_EQ(decoded, sample);
    // A reference into `decoded`, which must therefore outlive it. The kinds are checked apart
    // from the equality above, so a change of kind is reported as such.
    const auto& dictionary = std::get<PlistDictionary>(decoded.storage);
    EXPECT_EQ(dictionary.at("Bool").kind(), PlistKind::boolean) << "a bool must not come back as an integer";
    EXPECT_EQ(dictionary.at("Integer").kind(), PlistKind::integer);
    EXPECT_EQ(dictionary.at("Real").kind(), PlistKind::real);
}

TEST(PlistCodingTest, KeepsEdgeValues) {
    // The text row mixes a four-byte UTF-8 character, which needs a surrogate pair in UTF-16, with
    // three-byte ones that do not.
    const PlistValue edges[] = {
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(),
        std::int64_t{-1},
        0.1,
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min(),
        "",
        "\xf0\x9f\x98\x80 emoji and \xe4\xb8\xad\xe6\x96\x87",
        PlistData{},
        PlistArray{},
        PlistDictionary{},
        PlistDictionary{{"", "empty key"}},
    };
    for (const PlistValue& edge : edges) {
        // Inside the array the value is an object that its parent refers to, and not the root of
        // the file.
        const PlistValue wrapped = PlistArray{edge};
        EXPECT_EQ(roundTrip(wrapped), wrapped) << "kind " << static_cast<int>(edge.kind());
    }
}

// libplist hands dates out truncated to microseconds; a date must come back exactly, however often a
// domain is rewritten.
TEST(PlistCodingTest, KeepsDatesToTheMicrosecondAcrossRewrites) {
    // Property lists store a date as a double counting seconds from this moment. The dates below
    // lie on both sides of it: an hour and 250 microseconds before is -3600.00025, where
    // truncation goes towards zero and so makes the date later. At the end of 2068 neighbouring
    // doubles are about a quarter of a microsecond apart, still fine enough.
    const PlistDate reference = std::chrono::sys_days{std::chrono::year{2001} / 1 / 1};
    const PlistDate dates[] = {
        test::sampleDate() + 123457us,
        std::chrono::sys_days{std::chrono::year{2023} / 3 / 8} + 20h + 26min + 40s + 930886us,
        std::chrono::sys_days{std::chrono::year{2068} / 12 / 31} + 999999us,
        reference - 1h - 250us,
        std::chrono::sys_days{std::chrono::year{1970} / 1 / 1} + 1us,
    };
    for (const PlistDate date : dates) {
        PlistValue value = PlistArray{date};
        // Three passes, because a loss of one microsecond per rewrite would add up.
        for (int rewrite = 0; rewrite < 3; ++rewrite) {
            value = roundTrip(value);
        }
        EXPECT_EQ(value, PlistValue(PlistArray{date}));
    }
}

// Dates outside 1933 to 2069 once made every write of their domain fail; beyond 292 years from 1970 they read wrong.
TEST(PlistCodingTest, KeepsEveryDateToTheSecondFromYearOneOn) {
    using namespace std::chrono;
    // Whole seconds only: near the year 9999 neighbouring doubles are about 30 microseconds apart,
    // so microseconds could not survive there. 1600 is a leap year because 400 divides it, and
    // 1900 less one second falls in 1899.
    const PlistDate dates[] = {
        sys_days{year{1} / 1 / 1},  // the system's distant past
        sys_days{year{1600} / 2 / 29} + 12h + 1s,
        sys_days{year{1900} / 1 / 1} - 1s,
        sys_days{year{2100} / 1 / 1},
        sys_days{year{4001} / 1 / 1},  // the system's distant future
        sys_days{year{9999} / 12 / 31} + 23h + 59min + 59s,
    };
    for (const PlistDate date : dates) {
        PlistValue value = PlistArray{date};
        for (int rewrite = 0; rewrite < 3; ++rewrite) {
            value = roundTrip(value);
        }
        EXPECT_EQ(value, PlistValue(PlistArray{date})) << date.time_since_epoch().count();
    }
}

// Integers of 2^63 and more once came back negative and were written back so.
TEST(PlistCodingTest, KeepsEveryIntegerFromMinusTwoToTheSixtyThreeToTwoToTheSixtyFourMinusOne) {
    // The values sit on both sides of the points where an integer needs more bytes: 255 and 256,
    // 65535 and 65536, then 2^32. 2^63 is the first that no signed 64-bit integer holds.
    const PlistValue integers[] = {
        std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, 0, 255, 256, 65535, 65536,
        std::uint64_t{1} << 32, std::numeric_limits<std::int64_t>::max(), std::uint64_t{1} << 63,
        std::numeric_limits<std::uint64_t>::max(),
    };
    for (const PlistValue& integer : integers) {
        const PlistValue decoded = roundTrip(PlistArray{integer});
        EXPECT_EQ(decoded, PlistValue(PlistArray{integer}));
        EXPECT_EQ(std::get<PlistArray>(decoded.storage).front().kind(), PlistKind::integer);
    }
    EXPECT_EQ(PlistValue(std::uint64_t{7}), PlistValue(7)) << "an integer is stored alike whatever its type";
}

TEST(PlistCodingTest, RefusesTextAndKeysThatAreNotUtf8NamingTheKey) {
    // The bytes \xe2\x82 are the start of a three-byte character cut short, and \xed\xa0\x80 would
    // encode the surrogate U+D800, which UTF-8 forbids. The index in [1] counts from zero.
    // Messages are compared by their start, so the surrogate row can leave out the quoted bytes.
    const struct {
        const char* name;
        PlistValue value;
        const char* message;
    } cases[] = {
        {"text", PlistDictionary{{"K", "\xe9t\xe9"}}, "cannot store \"K\": text that is not UTF-8: \"\\xe9t\\xe9\""},
        {"key", PlistDictionary{{"K\xe9", 1}}, "cannot store \"K\\xe9\": a key that is not UTF-8"},
        {"nested text", PlistDictionary{{"outer", PlistArray{"fine", "cut \xe2\x82"}}},
         "cannot store [1] in \"outer\": text that is not UTF-8: \"cut \\xe2\\x82\""},
        {"surrogate", PlistDictionary{{"K", "\xed\xa0\x80"}}, "cannot store \"K\": text that is not UTF-8"},
    };
    for (const auto& testCase : cases) {
        try {
            encodeBinaryPlist(testCase.value);
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler by and fails the test through GoogleTest.
            ADD_FAILURE() << testCase.name << " was stored";
        } catch (const std::invalid_argument& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith(testCase.message)) << testCase.name;
        }
    }
}

// Eight bytes, highest first, as binary property lists store their numbers: be64(5) is seven zero
// bytes and then 05.
std::string be64(std::uint64_t value) {
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
    return bytes;
}

// Files no writer of ours makes, but another could: each reads exactly.
TEST(PlistCodingTest, ReadsWhatOtherWritersMayStore) {
    // Built by length, because a string made from a plain literal would end at its first NUL. The
    // literals with NULs in the table give their length for the same reason.
    const std::string zeros(8, '\0');
    const std::string ones(8, '\xff');
    // The first byte of an object gives its kind and size. \xd1\x01\x02 is a dictionary of one
    // pair, its key object 1 and its value object 2; \x63 is UTF-16 text of three units and \x09
    // is true. \x14 starts a 16-byte integer, so eight zero bytes and eight of \xff make 2^64 - 1,
    // while sixteen of \xff make -1. The lone surrogate is read as U+FFFD. Literals are split
    // before an "a" because it would otherwise count as a digit of the hexadecimal escape.
    const struct {
        const char* name;
        std::vector<std::string> objects;
        PlistValue expected;
    } cases[] = {
        // A U+0000 in a UTF-16 key once stopped every reader at an assertion inside libplist.
        {"UTF-16 key holding U+0000", {"\xd1\x01\x02", std::string("\x63\x00" "a\x00\x00\x00" "b", 7), "\x09"},
         PlistDictionary{{std::string("a\0b", 3), true}}},
        {"ASCII text holding NUL", {std::string("\x53" "a\0b", 4)}, std::string("a\0b", 3)},
        {"unpaired surrogate", {std::string("\x61\xd8\x00", 3)}, "\xef\xbf\xbd"},
        {"16-byte 2^64 - 1", {"\x14" + zeros + ones}, std::numeric_limits<std::uint64_t>::max()},
        {"16-byte -1", {"\x14" + ones + ones}, std::int64_t{-1}},
        {"16-byte 5", {"\x14" + zeros + be64(5)}, 5},
        {"4-byte real", {std::string("\x22\x3f\xc0\x00\x00", 5)}, 1.5},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(decodePlist(test::handMadeBinaryPlist(testCase.objects)), testCase.expected) << testCase.name;
    }
}

// Each array holds only the next object and the last object is `true`. References are two bytes
// wide, which fits handMadeBinaryPlist only from 256 objects on, so `length` must not be smaller.
// With 300, object 298 holds the bytes 01 2b and so names object 299.
std::vector<std::string> chainOfArrays(std::size_t length) {
    std::vector<std::string> objects;
    for (std::size_t index = 1; index < length; ++index) {
        objects.push_back(std::string("\xa1") + static_cast<char>(index >> 8) + static_cast<char>(index & 0xff));
    }
    objects.emplace_back("\x09");
    return objects;
}

// Sixty-four arrays, each naming the next twice: 2^64 values from a few hundred bytes.
std::vector<std::string> doublingArrays() {
    std::vector<std::string> objects;
    // With 65 objects in all, references are one byte wide. The nesting is only 64 levels, far
    // below the bound of 256, so a limit on depth alone would not stop this file.
    for (char next = 1; next <= 64; ++next) objects.push_back(std::string("\xa2") + next + next);
    objects.emplace_back("\x09");
    return objects;
}

TEST(PlistCodingTest, AnswersNothingForHostileBinaryFiles) {
    // The smallest valid file here, 42 bytes: an eight-byte header, one object, one offset and the
    // 32-byte trailer. The edits below count from the end, where the object count starts 24 bytes
    // back, the root 16 and the table's offset 8, with the offset width 26 back.
    const std::string valid = test::handMadeBinaryPlist({"\x09"});
    std::string countBeyondTable = valid;
    countBeyondTable.replace(countBeyondTable.size() - 24, 8, be64(1ull << 60));
    std::string rootBeyondObjects = valid;
    rootBeyondObjects.replace(rootBeyondObjects.size() - 16, 8, be64(1));
    std::string tableBeyondFile = valid;
    // The largest 64-bit number: adding anything to it wraps round to a small one, so a bounds
    // check by plain addition could let it through.
    tableBeyondFile.replace(tableBeyondFile.size() - 8, 8, be64(~0ull));
    std::string offsetWidthThree = valid;
    offsetWidthThree[offsetWidthThree.size() - 26] = 3;
    // \x6f says that the length of a UTF-16 text follows as an integer; 2^60 units would be 2^61
    // bytes. The 16-byte integer has 1 in its upper half and 0 in its lower, which is 2^64, one
    // more than the largest accepted. In the key row, object 1 is the integer 5 and serves as key
    // and value. The last row drops the object and the offset table while its trailer still counts
    // one object.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"array that contains itself", test::handMadeBinaryPlist({"\xa1\x00"})},
        {"chain deeper than 256", test::handMadeBinaryPlist(chainOfArrays(300))},
        {"arrays doubling sixty-four times", test::handMadeBinaryPlist(doublingArrays())},
        {"object count beyond the table", countBeyondTable},
        {"root beyond the objects", rootBeyondObjects},
        {"offset table beyond the file", tableBeyondFile},
        {"offsets three bytes wide", offsetWidthThree},
        {"text claiming 2^60 characters", test::handMadeBinaryPlist({"\x6f\x13" + be64(1ull << 60)})},
        {"16-byte integer of 2^64", test::handMadeBinaryPlist({"\x14" + be64(1) + be64(0)})},
        {"date that is not a number", test::handMadeBinaryPlist({"\x33" + be64(std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()))})},
        {"date beyond any calendar", test::handMadeBinaryPlist({"\x33" + be64(std::bit_cast<std::uint64_t>(1e300))})},
        {"key that is a number", test::handMadeBinaryPlist({"\xd1\x01\x01", "\x10\x05"})},
        {"archiver reference", test::handMadeBinaryPlist({"\x80\x01"})},
        {"null", test::handMadeBinaryPlist({std::string(1, '\0')})},
        {"trailer only", valid.substr(0, 8) + valid.substr(valid.size() - 32)},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(decodePlist(testCase.bytes), std::nullopt) << testCase.name;
    }
}

TEST(PlistCodingTest, ReadsXmlPropertyLists) {
    // The XML declaration must be the very first thing in a document, so the text starts right
    // after the opening parenthesis.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Bool</key><false/>
    <key>Integer</key><integer>-7</integer>
    <key>Real</key><real>0.5</real>
    <key>String</key><string>text &amp; more</string>
    <key>Data</key><data>AP8Q</data>
    <key>Date</key><date>2024-05-01T09:30:15Z</date>
    <key>Array</key><array><integer>1</integer><dict><key>k</key><string>v</string></dict></array>
</dict>
</plist>
)";
    using namespace std::chrono;
    // The base64 text AP8Q decodes to the bytes 00 ff 10, and &amp; to a single ampersand. The Z
    // of the date means UTC, as sys_days does.
    const PlistValue expected = PlistDictionary{
        {"Bool", false},
        {"Integer", std::int64_t{-7}},
        {"Real", 0.5},
        {"String", "text & more"},
        {"Data", PlistData{0x00, 0xff, 0x10}},
        {"Date", PlistDate(sys_days{year{2024} / 5 / 1} + 9h + 30min + 15s)},
        {"Array", PlistArray{1, PlistDictionary{{"k", "v"}}}},
    };
    EXPECT_EQ(decodePlist(xml), expected);
}

// Puts the text between the tags unchanged, so spaces, signs and hexadecimal forms reach the
// reader as written.
std::string xmlInteger(const std::string& text) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>" + text + "</integer></array></plist>";
}

// libplist would take the nearest integer it holds: the file is refused instead of the number wrapped.
TEST(PlistCodingTest, ReadsXmlIntegersOnlyFromMinusTwoToTheSixtyThreeToTwoToTheSixtyFourMinusOne) {
    EXPECT_EQ(decodePlist(xmlInteger("18446744073709551615")),
              PlistValue(PlistArray{std::numeric_limits<std::uint64_t>::max()}));
    // The blanks on both sides must be tolerated: the number between them is read as usual.
    EXPECT_EQ(decodePlist(xmlInteger(" -9223372036854775808 ")),
              PlistValue(PlistArray{std::numeric_limits<std::int64_t>::min()}));
    // One step beyond either end of the range. The hexadecimal form, a 1 and sixteen zeros, is
    // 2^64 again, so that notation has to be checked for range too.
    for (const char* wider : {"18446744073709551616", "-9223372036854775809", "0x10000000000000000"}) {
        EXPECT_EQ(decodePlist(xmlInteger(wider)), std::nullopt) << wider;
    }
}

TEST(PlistCodingTest, AnswersNothingForBytesThatAreNoPropertyList) {
    const std::string binary = encodeBinaryPlist(test::everyKindSample());
    // The halved file still starts with a correct header but has lost its trailer, so the header
    // alone must not be enough. The last text breaks off inside an open dictionary.
    const std::string broken[] = {
        "",
        "garbage that is not a plist",
        binary.substr(0, binary.size() / 2),
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
    };
    for (const std::string& bytes : broken) {
        EXPECT_EQ(decodePlist(bytes), std::nullopt) << bytes.size() << " bytes";
    }
}


// The innermost empty array counts as a level: depth 1 is an empty array and depth 3 is that array
// inside two others.
PlistValue nestedArrays(int depth) {
    PlistValue value = PlistArray{};
    for (int level = 1; level < depth; ++level) value = PlistArray{std::move(value)};
    return value;
}

// Depth 2 gives two opening tags followed by two closing tags. Here too the innermost array
// counts, so the result matches nestedArrays of the same depth.
std::string xmlArrays(int depth) {
    std::string xml;
    for (int level = 0; level < depth; ++level) xml += "<array>";
    for (int level = 0; level < depth; ++level) xml += "</array>";
    return xml;
}

// The body goes in unescaped, which lets a test pass broken markup on purpose.
std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>";
}

// One value too deep for the readers once cost every setting of its file.
TEST(PlistCodingTest, ADomainKeepsEveryEntryButThoseNestedTooDeep) {
    // The bound applies to the value under a key and leaves out the domain's own dictionary: 256
    // arrays are kept and 300 are dropped. In the last row Second reaches 301 levels through an
    // array, a dictionary and 299 more arrays. Tags inside the comment and the CDATA section are
    // not nesting, and the > in the attribute does not end its tag. The dropped keys are named
    // with their escapes resolved, as in "a & b".
    const struct {
        const char* name;
        std::string bytes;
        PlistDictionary values;
        std::vector<std::string> keysTooDeep;
    } cases[] = {
        {"binary", encodeBinaryPlist(PlistDictionary{{"Deep", nestedArrays(300)}, {"Kept", 1}}), {{"Kept", 1}}, {"Deep"}},
        {"binary at the bound", encodeBinaryPlist(PlistDictionary{{"Deep", nestedArrays(256)}}),
         {{"Deep", nestedArrays(256)}}, {}},
        {"XML", xmlPlist("<dict><key>Kept</key><true/><key>Deep</key>" + xmlArrays(300) + "</dict>"), {{"Kept", true}},
         {"Deep"}},
        {"XML at the bound", xmlPlist("<dict><key>Deep</key>" + xmlArrays(256) + "</dict>"),
         {{"Deep", nestedArrays(256)}}, {}},
        {"XML of two deep keys among others, with comments, sections and escapes",
         xmlPlist("<dict><!-- <dict> in a comment --><key>a &amp; b</key>" + xmlArrays(300) +
                  "<key>Text</key><string><![CDATA[<array><array>]]></string>"
                  "<key>Second</key><array><dict attribute=\"a > b\"><key>inner</key>" + xmlArrays(299) +
                  "</dict></array><key>Last</key><integer>2</integer></dict>"),
         {{"Last", 2}, {"Text", "<array><array>"}}, {"a & b", "Second"}},
    };
    for (const auto& testCase : cases) {
        const auto decoded = decodeDomain(testCase.bytes);
        // Fatal, because std::get would throw if the variant held the error instead.
        ASSERT_TRUE(std::holds_alternative<DecodedDomain>(decoded)) << testCase.name;
        EXPECT_EQ(std::get<DecodedDomain>(decoded).values, testCase.values) << testCase.name;
        EXPECT_EQ(std::get<DecodedDomain>(decoded).keysTooDeep, testCase.keysTooDeep) << testCase.name;
    }
}

// Where no entry alone holds the depth, the file as a whole is refused, saying why.
TEST(PlistCodingTest, ADomainNestedTooDeepWhereNoEntryCanGoIsRefused) {
    // An over-deep root array gives different errors by format: XML is refused for its depth,
    // while the binary one is refused because its root is no dictionary. In the unending value,
    // 300 * 7 characters are exactly the 300 opening tags, "<array>" being seven long, so no
    // closing tag is left.
    const struct {
        const char* name;
        std::string bytes;
        DomainDecodingError error;
    } cases[] = {
        {"XML root array", xmlPlist(xmlArrays(300)), DomainDecodingError::nestsTooDeep},
        {"XML value that never ends", xmlPlist("<dict><key>Deep</key>" + std::string(300 * 7, ' ') +
                                                   xmlArrays(300).substr(0, 300 * 7)),
         DomainDecodingError::nestsTooDeep},
        {"binary root array", encodeBinaryPlist(nestedArrays(300)), DomainDecodingError::notADomain},
        {"XML root array within the bound", xmlPlist("<array/>"), DomainDecodingError::notADomain},
    };
    for (const auto& testCase : cases) {
        const auto decoded = decodeDomain(testCase.bytes);
        ASSERT_TRUE(std::holds_alternative<DomainDecodingError>(decoded)) << testCase.name;
        EXPECT_EQ(std::get<DomainDecodingError>(decoded), testCase.error) << testCase.name;
    }
}

// libplist reads XML recursively: 200,000 nested arrays, 3 MB of text, once ran its thread out of stack.
TEST(PlistCodingTest, XmlNestedDeeperThanAnyReaderGoesIsNoPropertyList) {
    // Each depth is tried as the root and under a key, because decodePlist, unlike decodeDomain,
    // gives up the whole file over one deep entry. The test fixes 256 as read and 258 as refused
    // and leaves 257 open.
    for (const int depth : {258, 200'000, 500'000}) {
        EXPECT_EQ(decodePlist(xmlPlist(xmlArrays(depth))), std::nullopt) << depth;
        EXPECT_EQ(decodePlist(xmlPlist("<dict><key>Deep</key>" + xmlArrays(depth) + "</dict>")), std::nullopt) << depth;
    }
    // Shows that the refusals above come from the depth, since the same markup at 256 levels is
    // read in full.
    EXPECT_EQ(decodePlist(xmlPlist(xmlArrays(256))), nestedArrays(256));
}

}  // namespace
}  // namespace vell
