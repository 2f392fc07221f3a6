/*
 * Checks the typed reads of a property-list value against a table of stored value, requested type
 * and expected answer. Each row becomes one named test: typedRead calls the conversion the row
 * asks for and turns its answer back into an optional PlistValue, so one comparison serves all the
 * types. An expected nullopt means the conversion must refuse instead of rounding, truncating or
 * parsing.
 */
#include "Platform/Defaults/PlistValueConversion.h"
#include "tests/Platform/Defaults/PlistSamples.h"
#include "tests/Platform/Defaults/PlistValuePrinting.h"

#include <gtest/gtest.h>

#include <limits>

namespace vell {
namespace {

// Selects the conversion to run. It is independent of the stored kind, so a row can ask for an
// integer from a string.
enum class Read { boolean, integer, real, string, data, date, array, dictionary };

// The typed read, with its answer as a plist value so that every row compares the same way.
std::optional<PlistValue> typedRead(Read read, const PlistValue& value) {
    // The conversions answer with different types, hence the generic lambda. An empty answer stays
    // nullopt and is never dereferenced.
    const auto wrap = [](const auto& answer) -> std::optional<PlistValue> {
        if (!answer) {
            return std::nullopt;
        }
        return PlistValue(*answer);
    };
    switch (read) {
        case Read::boolean: return wrap(asBool(value));
        case Read::integer: return wrap(asInteger(value));
        case Read::real: return wrap(asReal(value));
        case Read::string: return wrap(asString(value));
        case Read::data: return wrap(asData(value));
        case Read::date: return wrap(asDate(value));
        case Read::array: return wrap(asArray(value));
        case Read::dictionary: return wrap(asDictionary(value));
    }
    // The switch names each enumerator and has no default, so a compiler can warn when a new one
    // lacks a case.
    return std::nullopt;
}

// The literal a row is written with decides its case, since it picks the stored kind: 1 is stored
// as an integer, 1.0 as a real.
struct ConversionCase {
    std::string name;
    PlistValue stored;
    Read read;
    std::optional<PlistValue> expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name instead of its raw
// bytes.
void PrintTo(const ConversionCase& row, std::ostream* out) { *out << row.name; }

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
// Up to 2^53 a double holds each integer exactly. 2^53 + 1 = 9007199254740993 is the first that
// has no double of its own.
constexpr std::int64_t kTwoTo53 = std::int64_t{1} << 53;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The limits sit where a double and an integer stop agreeing. -2^63 is a double and also the
// smallest int64, so it converts both ways. 2^63 is one past the largest int64, so it is no
// integer answer, yet as an unsigned integer it reads as a real because a power of two is exact.
// 2^63 - 1 and 2^64 - 1 would round up to the next power of two, so they are refused as reals.
const ConversionCase kConversions[] = {
    // Bools: from bools, and from numbers that are exactly 0 or 1.
    {"BoolFromTrue", true, Read::boolean, true},
    {"BoolFromFalse", false, Read::boolean, false},
    {"BoolFromIntegerOne", 1, Read::boolean, true},
    {"BoolFromIntegerZero", 0, Read::boolean, false},
    {"BoolFromIntegerTwoIsAbsent", 2, Read::boolean, std::nullopt},
    {"BoolFromIntegerMinusOneIsAbsent", -1, Read::boolean, std::nullopt},
    {"BoolFromRealOne", 1.0, Read::boolean, true},
    {"BoolFromRealZero", 0.0, Read::boolean, false},
    {"BoolFromRealHalfIsAbsent", 0.5, Read::boolean, std::nullopt},
    {"BoolFromStringYesIsAbsent", "YES", Read::boolean, std::nullopt},
    {"BoolFromStringOneIsAbsent", "1", Read::boolean, std::nullopt},
    {"BoolFromArrayIsAbsent", PlistArray{true}, Read::boolean, std::nullopt},

    // Integers: from integers, and from reals without a fraction that fit in 64 bits.
    {"IntegerFromInteger", kInt64Min, Read::integer, kInt64Min},
    {"IntegerFromWholeReal", 3.0, Read::integer, 3},
    {"IntegerFromNegativeWholeReal", -2.0, Read::integer, -2},
    {"IntegerFromRealWithFractionIsAbsent", 3.5, Read::integer, std::nullopt},
    {"IntegerFromSmallestInt64AsReal", -9223372036854775808.0, Read::integer, kInt64Min},
    {"IntegerFromTwoTo63IsAbsent", 9223372036854775808.0, Read::integer, std::nullopt},
    {"IntegerFromHugeRealIsAbsent", 1e300, Read::integer, std::nullopt},
    {"IntegerFromNaNIsAbsent", kNaN, Read::integer, std::nullopt},
    {"IntegerFromInfinityIsAbsent", kInfinity, Read::integer, std::nullopt},
    {"IntegerFromBoolIsAbsent", true, Read::integer, std::nullopt},
    {"IntegerFromNumericStringIsAbsent", "3", Read::integer, std::nullopt},
    {"IntegerFromDateIsAbsent", test::sampleDate(), Read::integer, std::nullopt},
    {"IntegerFromTwoTo63IntegerIsAbsent", std::uint64_t{1} << 63, Read::integer, std::nullopt},

    // Reals: from reals, and from integers a double holds exactly.
    {"RealFromReal", 2.5, Read::real, 2.5},
    {"RealFromInteger", 3, Read::real, 3.0},
    {"RealFromTwoTo53", kTwoTo53, Read::real, 9007199254740992.0},
    {"RealFromTwoTo53PlusOneIsAbsent", kTwoTo53 + 1, Read::real, std::nullopt},
    {"RealFromLargestInt64IsAbsent", kInt64Max, Read::real, std::nullopt},
    {"RealFromSmallestInt64", kInt64Min, Read::real, -9223372036854775808.0},
    {"RealFromTwoTo63Integer", std::uint64_t{1} << 63, Read::real, 9223372036854775808.0},
    {"RealFromLargestUInt64IsAbsent", std::numeric_limits<std::uint64_t>::max(), Read::real, std::nullopt},
    {"RealFromBoolIsAbsent", false, Read::real, std::nullopt},
    {"RealFromNumericStringIsAbsent", "3.5", Read::real, std::nullopt},

    // Everything else only from its own kind.
    {"StringFromString", "text", Read::string, "text"},
    {"StringFromIntegerIsAbsent", 3, Read::string, std::nullopt},
    {"StringFromDataIsAbsent", PlistData{'a'}, Read::string, std::nullopt},
    {"DataFromData", PlistData{1, 2}, Read::data, PlistData{1, 2}},
    {"DataFromStringIsAbsent", "ab", Read::data, std::nullopt},
    {"DateFromDate", test::sampleDate(), Read::date, test::sampleDate()},
    {"DateFromRealIsAbsent", 7.0e8, Read::date, std::nullopt},
    {"DateFromStringIsAbsent", "2024-05-01 09:30:15 +0000", Read::date, std::nullopt},
    {"ArrayFromArray", PlistArray{1, "a"}, Read::array, PlistArray{1, "a"}},
    {"ArrayFromDictionaryIsAbsent", PlistDictionary{{"0", 1}}, Read::array, std::nullopt},
    {"DictionaryFromDictionary", PlistDictionary{{"k", true}}, Read::dictionary, PlistDictionary{{"k", true}}},
    {"DictionaryFromArrayIsAbsent", PlistArray{}, Read::dictionary, std::nullopt},
};

class ReadIfPresentTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ReadIfPresentTest, AnswersTheValueOnlyWhenNothingIsLost) {
    const ConversionCase& row = GetParam();
    const auto answer = typedRead(row.read, row.stored);
    EXPECT_EQ(answer, row.expected);
    // Both sides must hold a value before they are dereferenced; a mismatch in presence has
    // already failed above.
    if (answer && row.expected) {
        // Compared apart from the value, so that a real 3.0 answered where an integer 3 is due
        // fails however equality treats the two kinds.
        EXPECT_EQ(answer->kind(), row.expected->kind());
    }
}

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Conversions, ReadIfPresentTest, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vell
