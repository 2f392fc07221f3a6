/*
 * Checks the search for expected texts in a script's output, which arrives in pieces cut at
 * arbitrary bytes, and the capped copy kept of that output. Bytes enter through append or through
 * reads from a descriptor; the matches and the final data are asked for afterwards. An unfinished
 * character at the end of a piece is held back until the next bytes decide it. At the end of a run
 * reads are stopped first, and then the drain collects what is still waiting in the descriptor.
 */
#include "Vell/Automation/ScriptOutputAccumulator.h"
#include "Vell/Automation/TriggerScriptRunner.h"
#include "Platform/Process/Pipe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Accumulator = ScriptOutputAccumulator;
using Chunks = std::vector<std::string>;

// The length is that of a tail which further bytes could still turn into a valid character. A tail
// that nothing can complete gives 0, so it is decoded at once instead of waiting for bytes that
// would not help.
TEST(IncompleteUtf8SuffixTest, HoldsBackOnlyTheStartOfACharacterTheNextBytesMayComplete) {
    const struct {
        std::string bytes;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"a\xC3", 1},          // lead of two bytes
        {"\xC3\xA9", 0},       // é complete
        {"a\xE2\x82", 2},      // two of €'s three
        {"a\xE2", 1},
        {"\xF0\x9F\x98", 3},   // three of 😀's four
        {"\xF0\x9F", 2},
        {"\xC1", 0},           // never a lead byte
        {"\xF5", 0},
        {"\xC3\xA9\xBF", 0},   // a lone continuation byte is decoded at once
        {"\xE0\x9F", 0},       // after E0 at least A0
        {"\xE0\xA0", 2},
        {"\xED\xA0", 0},       // after ED below A0: no surrogates
        {"\xED\x9F", 2},
        {"\xF0\x8F", 0},       // after F0 at least 90
        {"\xF4\x90", 0},       // after F4 below 90
        {"\xF4\x8F\xBF", 3},
        {"\xE2\x82\xAC", 0},   // € complete
        {"\xC3\x41", 0},       // not continued by a continuation byte
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(incompleteUTF8SuffixLength(testCase.bytes), testCase.length) << ::testing::PrintToString(testCase.bytes);
    }
}

// Feeds the chunks one by one and answers what was matched.
std::set<std::string> matchedAfter(const std::set<std::string>& expected, const Chunks& chunks) {
    // Matches are asked for once, after the last chunk, so a text found early must be remembered
    // until then.
    Accumulator accumulator(expected);
    for (const std::string& chunk : chunks) accumulator.append(chunk);
    return accumulator.matchedExpectedOutputs();
}

// Sets ICU's default locale for the life of the value, as the user's choice of language sets it.
class DefaultLocale {
public:
    // The old locale is copied in the initialiser, before the body replaces the default.
    explicit DefaultLocale(const char* name) : previous_(icu::Locale::getDefault()) { set(icu::Locale(name)); }
    // The default locale belongs to the whole process, so without this the tests that run later
    // would fold letters by the last locale set here.
    ~DefaultLocale() { set(previous_); }
    // A copy would put the old locale back a second time, possibly in the middle of another test's
    // setting.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    static void set(const icu::Locale& locale) {
        // ICU functions do nothing when the status passed in already holds a failure, so it has to
        // start as U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale, status);
    }
    icu::Locale previous_;
};

TEST(ScriptOutputAccumulatorTest, TheTurkicLanguagesFoldTheDottedAndTheDotlessIAsTheirOwnLetters) {
    const struct {
        const char* locale;
        std::string expected;
        std::string output;
        bool matched;
    } cases[] = {
        {"tr_TR", "\u0131", "I", true},   // dotless ı is the small letter of I
        {"az_AZ", "\u0131", "I", true},
        {"tr", "i", "\u0130", true},      // dotted İ is the capital of i
        {"tr_TR", "i", "I", false},
        {"en_US", "\u0131", "I", false},
        {"en_US", "i", "I", true},
        {"de_DE", "i", "I", true},
    };
    for (const auto& c : cases) {
        // Set before the accumulator is made and kept until its matches are read, so both the
        // expected text and the output are folded under the same locale.
        const DefaultLocale locale(c.locale);
        EXPECT_EQ(matchedAfter({c.expected}, {c.output}).contains(c.expected), c.matched) << c.locale << " " << c.output;
    }
}

TEST(ScriptOutputAccumulatorTest, FindsExpectedOutputsWithoutRegardToCaseAcrossChunksAndSplitCharacters) {
    // A match may span chunks but not other text: "rea" and "dy" with 100 letters between them do
    // not make "ready". A held back C3 followed by "x" is no é, so "café" is not found. An empty
    // expected text never counts as matched. Folding can change the length: ß folds to "ss" and is
    // therefore found in "STRASSE". An undecodable byte becomes U+FFFD, which can itself be
    // expected. The literal "\x9F" "e" is in two parts because the e would otherwise be read as a
    // hex digit.
    const struct {
        std::set<std::string> expected;
        Chunks chunks;
        std::set<std::string> matched;
    } cases[] = {
        {{"ready"}, {"REA", "DY"}, {"ready"}},
        {{"ready"}, {"R", "e", "A", "d", "Y"}, {"ready"}},
        {{"café"}, {"CAF\xC3", "\xA9 open"}, {"café"}},
        {{"café"}, {"caf\xC3", "x\xA9"}, {}},
        {{"€5"}, {"cost \xE2", "\x82", "\xAC", "5"}, {"€5"}},
        {{"ready", "done", "absent"}, {"ready\n", "...", "DONE"}, {"ready", "done"}},
        {{"ready"}, {"ready", "steady"}, {"ready"}},
        {{"ready"}, {"rea", std::string(100, 'x'), "dy"}, {}},
        {{"", "ok"}, {"fine"}, {}},
        {{""}, {"anything"}, {}},
        {{}, {"ready"}, {}},
        {{"\xEF\xBF\xBD"}, {"a\xFF", "b"}, {"\xEF\xBF\xBD"}},
        {{"ß"}, {"STRASSE"}, {"ß"}},
        {{"STRASSE"}, {"stra\xC3", "\x9F" "e"}, {"STRASSE"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(matchedAfter(testCase.expected, testCase.chunks), testCase.matched)
            << ::testing::PrintToString(testCase.chunks);
    }
}

TEST(ScriptOutputAccumulatorTest, FedByteByByteItKeepsAndFindsWhatTheWholeStreamGives) {
    // Broken sequences and letters made of several code points are where decoding in pieces could
    // drift from decoding at once. No matches are written down here; the accumulator fed in one go
    // is the measure for the other.
    const struct {
        std::set<std::string> expected;
        std::string stream;
    } cases[] = {
        {{"Q"}, "\xD2\xD2%\xA1"},
        {{"e\xCC\x81"}, "cafe\xCC\x81 \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
        {{"\xEF\xBF\xBD\xEF\xBF\xBD"}, "\xE0\x80\xF4\x90\x80"},
    };
    for (const auto& testCase : cases) {
        Accumulator whole(testCase.expected);
        whole.append(testCase.stream);
        Accumulator byteByByte(testCase.expected);
        // The view points at the loop variable, so append has to take over the byte before it
        // returns.
        for (const char byte : testCase.stream) byteByByte.append(std::string_view(&byte, 1));
        EXPECT_EQ(byteByByte.finalData(), whole.finalData());
        EXPECT_EQ(byteByByte.matchedExpectedOutputs(), whole.matchedExpectedOutputs())
            << ::testing::PrintToString(testCase.stream);
    }
}

TEST(ScriptOutputAccumulatorTest, KeepsTheFirstMillionBytesAndMarksACutOnlyInTheFinalData) {
    const std::size_t cap = Accumulator::kCaptureCap;
    const std::string marker(Accumulator::kTruncationMarker);
    EXPECT_EQ(marker.size(), 35u);
    // Output of exactly the cap is not cut; one byte more is, whether it comes in the same chunk
    // or in a later one. With two chunks of 600,000 the first is kept whole and the second up to
    // the cap.
    const struct {
        std::vector<std::size_t> sizes;
        std::size_t kept;
        bool truncated;
    } cases[] = {
        {{cap}, cap, false},
        {{cap - 1, 1}, cap, false},
        {{cap + 1}, cap, true},
        {{cap, 1}, cap, true},
        {{600'000, 600'000}, cap, true},
        {{10}, 10, false},
        {{}, 0, false},
    };
    for (const auto& testCase : cases) {
        Accumulator accumulator({});
        // Each chunk gets a letter of its own, so bytes kept from the wrong chunk would show in
        // the comparison.
        char letter = 'a';
        std::string written;
        for (const std::size_t size : testCase.sizes) {
            accumulator.append(std::string(size, letter));
            written += std::string(size, letter++);
        }
        const std::string expected = written.substr(0, testCase.kept) + (testCase.truncated ? marker : "");
        EXPECT_EQ(accumulator.finalData(), expected) << ::testing::PrintToString(testCase.sizes);
        EXPECT_EQ(accumulator.finalData(), expected) << "the marker is never kept";
    }
}

TEST(ScriptOutputAccumulatorTest, SearchesOutputBeyondTheCap) {
    Accumulator accumulator({"late"});
    // Fills the kept part exactly, so all of "LATE" falls outside it and can be found only if the
    // search does not depend on what is kept.
    accumulator.append(std::string(Accumulator::kCaptureCap, 'x'));
    accumulator.append("LATE");
    EXPECT_THAT(accumulator.matchedExpectedOutputs(), ElementsAre("late"));
    EXPECT_EQ(accumulator.finalData().size(), Accumulator::kCaptureCap + Accumulator::kTruncationMarker.size());
}

TEST(ScriptOutputAccumulatorTest, ReadsStopForGoodAndTheDrainPicksUpWhatIsLeft) {
    Pipe pipe = Pipe::make();
    Accumulator accumulator({"second"});
    ASSERT_EQ(::write(pipe.writeEnd.get(), "first ", 6), 6);
    // The write end is still open here, so the read must return with the six bytes that are there
    // instead of waiting for more.
    EXPECT_TRUE(accumulator.read(pipe.readEnd.get()));
    accumulator.stopAcceptingReads();
    ASSERT_EQ(::write(pipe.writeEnd.get(), "second", 6), 6);
    // The refused read also leaves "second" in the pipe, where the drain finds it.
    EXPECT_FALSE(accumulator.read(pipe.readEnd.get())) << "reads stopped";
    EXPECT_EQ(accumulator.finalData(), "first ");

    // Taken before the drain for comparison. The pipe is empty after "second" but not closed, so a
    // blocking read would then wait for ever; the drain must return all the same and leave the
    // descriptor's mode as it was.
    const int flags = ::fcntl(pipe.readEnd.get(), F_GETFL);
    TriggerScriptRunner::drainRemainingOutput(pipe.readEnd.get(), accumulator);
    EXPECT_EQ(accumulator.finalData(), "first second");
    EXPECT_THAT(accumulator.matchedExpectedOutputs(), ElementsAre("second"));
    EXPECT_EQ(::fcntl(pipe.readEnd.get(), F_GETFL), flags) << "the flags are put back";

    // With the last writer gone the pipe reports its end, and another drain must add nothing and
    // return.
    pipe.writeEnd.reset();
    TriggerScriptRunner::drainRemainingOutput(pipe.readEnd.get(), accumulator);
    EXPECT_EQ(accumulator.finalData(), "first second");
}

TEST(ScriptOutputAccumulatorTest, TheDrainReadsAtMostSixtyFourTimesSixteenKibibytes) {
    // A file holds more than any pipe here may, and reads the same way.
    FILE* const file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::size_t drained = 64 * 16'384;
    // "inside" takes the last six of the 1,048,576 bytes the drain may read, and "beyond" starts
    // at the very next one, so reading a byte too few or a word too many shows in the matches.
    const std::string written = std::string(drained - 6, 'x') + "inside" + "beyond" + std::string(drained, 'x');
    // Written to the descriptor directly, past the FILE buffer. The write leaves the offset at the
    // end, so it is set back to the start before draining.
    ASSERT_EQ(::write(::fileno(file), written.data(), written.size()), static_cast<ssize_t>(written.size()));
    ::lseek(::fileno(file), 0, SEEK_SET);
    Accumulator accumulator({"inside", "beyond"});
    TriggerScriptRunner::drainRemainingOutput(::fileno(file), accumulator);
    EXPECT_THAT(accumulator.matchedExpectedOutputs(), ElementsAre("inside"));
    // The offset moves with each read, so it tells exactly how much the drain took.
    EXPECT_EQ(::lseek(::fileno(file), 0, SEEK_CUR), static_cast<off_t>(drained));
    std::fclose(file);
}

}  // namespace
}  // namespace vell::test
