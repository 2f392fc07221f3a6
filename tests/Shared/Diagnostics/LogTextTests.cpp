/*
 * Checks the function that makes a message fit for the system log by escaping control characters
 * and bounding the length. The tables compare exact results for short messages and test size,
 * ending and cut position for long ones. Both tests run the result through the function again,
 * since text that has passed once must come out unchanged.
 */
#include "Platform/Log/LogText.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

TEST(LogTextTest, EachControlCharacterIsEscapedAndEveryOtherCharacterKept) {
    const struct {
        std::string message;
        std::string loggable;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
        {"next\u0085line \u009b2J", "next\\u0085line \\u009b2J"},  // C1 controls, as UTF-8 writes them
        {"\u00a0é✓🙂", "\u00a0é✓🙂"},                                // the characters just past them stay
        {"a\\nb", "a\\nb"},                                          // a backslash is no control character
        {"\xff\xfe broken", "\xff\xfe broken"},                      // bytes that are no text pass as they are
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(loggableText(testCase.message), testCase.loggable) << testCase.message;
        // Escapes contain backslashes, so this holds only because a backslash itself is left as it
        // is.
        EXPECT_EQ(loggableText(testCase.loggable), testCase.loggable) << "made loggable twice";
    }
}

TEST(LogTextTest, ALongMessageIsCutBetweenCharactersWithinTheBoundAndSaysHowLongItWas) {
    const struct {
        const char* name;
        std::string message;
        // The cut must respect the size after escaping: half the bound in NUL bytes grows to twice
        // the bound, since each becomes the four characters \x00. Kept text must therefore be a
        // multiple of this size.
        std::size_t pieceSize;  // what each of its characters becomes
    } cases[] = {
        {"ASCII", std::string(4 * 1024 * 1024, 'x'), 1},
        {"characters of three bytes", [] {
             std::string text;
             for (int i = 0; i < 30000; ++i) text += "✓";
             return text;
         }(), 3},
        {"controls that grow fourfold", std::string(kMaxLogMessageBytes / 2, '\0'), 4},
        {"a run of continuation bytes", std::string(kMaxLogMessageBytes * 2, '\x80'), 4},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string loggable = loggableText(testCase.message);
        EXPECT_LE(loggable.size(), kMaxLogMessageBytes);
        // A run of continuation bytes has no character start to step back to, so a cut that
        // searched back without limit would fail here.
        EXPECT_GT(loggable.size(), kMaxLogMessageBytes - 100) << "not cut shorter than need be";
        // The note gives the length of the original message, not of the escaped text, and itself
        // counts towards the bound.
        const std::string note = "… (" + std::to_string(testCase.message.size()) + " bytes in all)";
        ASSERT_THAT(loggable, ::testing::EndsWith(note));
        const std::string kept = loggable.substr(0, loggable.size() - note.size());
        EXPECT_EQ(kept.size() % testCase.pieceSize, 0u) << "no character or escape is cut in two";
        EXPECT_EQ(loggableText(loggable), loggable) << "made loggable twice";
    }
    const std::string exact(kMaxLogMessageBytes, 'x');
    EXPECT_EQ(loggableText(exact), exact) << "a message at the bound is whole";
}

}  // namespace
}  // namespace vell
