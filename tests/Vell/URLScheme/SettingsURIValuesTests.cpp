/*
 * Checks the parsers that turn the text of a URL value into a Boolean, a number or a column count,
 * the snapping of the icon refresh interval, and the key lists that tell which kind of value a key
 * takes. A refused text gives an empty optional or, for numbers, an outcome that separates
 * malformed text from a value that is not finite.
 */
#include "Vell/URLScheme/SettingsURIKeys.h"
#include "Vell/URLScheme/SettingsURIValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vell::SettingsURIHandler {
namespace {

TEST(SettingsURIValuesTest, BooleansReadTheirSixSpellingsInAnyCaseAndNothingElse) {
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"true", true}, {"TRUE", true}, {"Yes", true}, {"1", true},  {"false", false}, {"No", false},
        {"0", false},   {" true", {}},  {"true ", {}}, {"on", {}},   {"", {}},         {"2", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseBool(text), expected) << '"' << text << '"';
}

TEST(SettingsURIValuesTest, ANumberIsTheWholeTextAsOnePosixLiteral) {
    using Outcome = ParsedNumber::Outcome;
    // The text 1e999 is a well-formed literal too large for a double, so it counts as non-finite
    // and not as invalid. The value column matters only in the finite rows.
    const struct {
        const char* text;
        Outcome outcome;
        double value;
    } cases[] = {
        {"12", Outcome::finite, 12},      {"+1.5", Outcome::finite, 1.5},    {"-2e-1", Outcome::finite, -0.2},
        {"0x1p3", Outcome::finite, 8},    {".5", Outcome::finite, 0.5},      {"inf", Outcome::nonFinite, 0},
        {"-Infinity", Outcome::nonFinite, 0}, {"NaN", Outcome::nonFinite, 0}, {"1e999", Outcome::nonFinite, 0},
        {"", Outcome::invalid, 0},        {" 1", Outcome::invalid, 0},       {"\t1", Outcome::invalid, 0},
        {"1 ", Outcome::invalid, 0},      {"12s", Outcome::invalid, 0},      {"1,5", Outcome::invalid, 0},
        {"one", Outcome::invalid, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const ParsedNumber parsed = parseNumber(testCase.text);
        EXPECT_EQ(parsed.outcome, testCase.outcome);
        if (testCase.outcome == Outcome::finite) {
            EXPECT_EQ(parsed.value, testCase.value);
        }
    }
    // The explicit length of 3 carries the NUL and the digit after it into the string. The literal
    // is split because \02 would be read as one octal escape.
    EXPECT_EQ(parseNumber(std::string("1\0" "2", 3)).outcome, Outcome::invalid) << "nothing after a NUL is ignored";
}

TEST(SettingsURIValuesTest, TheIconRefreshSnapsToAWholeNumberOfRefreshesPerSecondUpToThirty) {
    // The interval is turned into refreshes a second, rounded, capped at 30 and turned back: 0.4
    // gives 2.5, then 3, then 1/3, and 0.01 gives 100, then 30. Zero must stay zero, and the
    // smallest denormal, whose reciprocal overflows to infinity, must still end at 1/30.
    const std::pair<double, double> cases[] = {
        {0, 0},           {0.3, 1.0 / 3},   {0.4, 1.0 / 3}, {0.01, 1.0 / 30}, {0.75, 1.0},
        {1, 1.0},         {2.0 / 7, 0.25},  // 3.5 refreshes a second round away from zero
        {std::numeric_limits<double>::denorm_min(), 1.0 / 30},
    };
    for (const auto& [clamped, snapped] : cases) EXPECT_EQ(snappedIconRefreshInterval(clamped), snapped) << clamped;
}

TEST(SettingsURIValuesTest, AColumnCountIsASignedDecimalWithin64BitsClampedToTwoToTen) {
    // The largest signed 64-bit number is clamped to 10, but one more is refused, since it cannot
    // be read before clamping.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"4", 4},    {"+7", 7},  {"1", 2},   {"-5", 2},   {"99", 10}, {"9223372036854775807", 10},
        {"3.5", {}}, {"", {}},   {"+", {}},  {"+-3", {}}, {" 4", {}}, {"9223372036854775808", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseGridColumns(text), expected) << '"' << text << '"';
}

TEST(SettingsURIKeysTest, TheKeyListsAreCaseSensitiveAndHoldThirtyGlobalAndSixPerDisplayKeys) {
    EXPECT_EQ(globalKeys().size(), 30u);
    EXPECT_EQ(perDisplayKeys().size(), 6u);
    EXPECT_EQ(keyKind("autoRehide"), KeyKind::boolean);
    EXPECT_EQ(keyKind("AutoRehide"), std::nullopt);
    EXPECT_EQ(keyKind("iconRefreshInterval"), KeyKind::number);
    EXPECT_EQ(keyKind("rehideStrategy"), KeyKind::enumeration);
    EXPECT_EQ(keyKind("gridColumns"), KeyKind::perDisplay);
    // Keeps the two lists in step: a number key without a range fails here, and so does a range
    // for any other kind.
    for (const GlobalKey& key : globalKeys()) {
        EXPECT_EQ(clampRange(key.uriKey).has_value(), key.kind == KeyKind::number) << key.uriKey;
    }
}

}  // namespace
}  // namespace vell::SettingsURIHandler
