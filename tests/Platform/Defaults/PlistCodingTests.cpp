#include "Platform/Defaults/PlistCoding.h"
#include "tests/Platform/Defaults/PlistSamples.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vell {
namespace {

using namespace std::chrono_literals;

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
    const auto& dictionary = std::get<PlistDictionary>(decoded.storage);
    EXPECT_EQ(dictionary.at("Bool").kind(), PlistKind::boolean) << "a bool must not come back as an integer";
    EXPECT_EQ(dictionary.at("Integer").kind(), PlistKind::integer);
    EXPECT_EQ(dictionary.at("Real").kind(), PlistKind::real);
}

TEST(PlistCodingTest, KeepsEdgeValues) {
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
        const PlistValue wrapped = PlistArray{edge};
        EXPECT_EQ(roundTrip(wrapped), wrapped) << "kind " << static_cast<int>(edge.kind());
    }
}

// libplist hands dates out truncated to microseconds; a date must come back exactly, however often a
// domain is rewritten.
TEST(PlistCodingTest, KeepsDatesToTheMicrosecondAcrossRewrites) {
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
        for (int rewrite = 0; rewrite < 3; ++rewrite) {
            value = roundTrip(value);
        }
        EXPECT_EQ(value, PlistValue(PlistArray{date}));
    }
}

TEST(PlistCodingTest, StoresDatesToWholeMicroseconds) {
    const PlistDate date = test::sampleDate() + 1us + 999ns;
    EXPECT_EQ(roundTrip(PlistArray{date}), PlistValue(PlistArray{test::sampleDate() + 1us}));
}

TEST(PlistCodingTest, RefusesDatesTheFileLibraryCannotCarry) {
    const PlistDate farFuture = std::chrono::sys_days{std::chrono::year{2100} / 1 / 1};
    EXPECT_THROW(encodeBinaryPlist(PlistDictionary{{"when", farFuture}}), std::out_of_range);
}

TEST(PlistCodingTest, ReadsXmlPropertyLists) {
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

TEST(PlistCodingTest, AnswersNothingForBytesThatAreNoPropertyList) {
    const std::string binary = encodeBinaryPlist(test::everyKindSample());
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

}  // namespace
}  // namespace vell
