/*
 * Checks the conversion between UTF-8 bytes and Unicode scalars in both directions. Whatever the
 * input bytes, the scalars read from them must write back as valid UTF-8.
 */
#include "Platform/Coding/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vell {
namespace {

// Text from anywhere read a character at a time: each malformed byte stands for one U+FFFD and the reading goes on.
TEST(Utf8Test, AnyBytesReadAsScalarsAndScalarsWriteAsWellFormedText) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        // A std::string, not a char pointer, so that the NUL in the first row counts as a
        // character and does not end the text.
        std::string text;
        std::u32string scalars;
    } cases[] = {
        {"ASCII with a NUL", "a\0b"s, U"a\0b"s},
        {"two, three and four bytes", "\u00e9\u202e\U0001F600", U"\u00e9\u202e\U0001F600"},
        {"a stray continuation byte", "a\x80z", U"a\ufffdz"},
        {"a sequence cut short", "\xe2\x80", U"\ufffd\ufffd"},
        {"an overlong slash", "\xc0\xaf", U"\ufffd\ufffd"},
        {"a surrogate", "\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},
    };
    for (const auto& [what, text, scalars] : cases) {
        SCOPED_TRACE(what);
        std::u32string read;
        // The loop has no step of its own: scalarOfUtf8At moves position forward, past a malformed
        // byte as well.
        for (std::size_t position = 0; position < text.size();) read += scalarOfUtf8At(text, position);
        EXPECT_EQ(read, scalars);
        EXPECT_TRUE(isValidUtf8(utf8FromScalars(read)));
    }
    EXPECT_EQ(utf8FromScalars(U"\u00e9\U0001F600"), "\u00e9\U0001F600");
    // A surrogate and a value above 0x10FFFF have no UTF-8 form, so each is written as U+FFFD.
    EXPECT_EQ(utf8FromScalars(std::u32string{char32_t{0xd800}, char32_t{0x110000}}), "\ufffd\ufffd");
}

}  // namespace
}  // namespace vell
