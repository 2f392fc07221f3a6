/*
 * Pins down the URL type with tables of texts: what parses and what is refused, and how scheme,
 * host and query are read from the text. Two operations that build a new URL, appending a path
 * component and replacing the query, are checked by their resulting text. Absent and empty are
 * kept apart throughout: std::nullopt means the part is not there, an empty string that it is
 * there with nothing in it.
 */
#include "Vell/Foundation/URL.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

// The text is kept as written while the scheme is reported in lower case, as the HTTPS row shows.
// After its first letter a scheme may also hold digits, "+", "-" and ".".
TEST(URLTest, TextWithASchemeInURLCharactersIsAURL) {
    const struct {
        const char* text;
        const char* scheme;
    } cases[] = {
        {"https://github.com/dravik/Vell", "https"},
        {"file:///usr/local/bin/launchctl", "file"},
        {"HTTPS://example.com/a%20b?q=1#top", "https"},
        {"x-vell+v1.2:settings", "x-vell+v1.2"},
    };
    for (const auto& testCase : cases) {
        const auto url = URL::parse(testCase.text);
        ASSERT_TRUE(url) << testCase.text;
        EXPECT_EQ(url->absoluteString(), testCase.text);
        EXPECT_EQ(url->scheme(), testCase.scheme);
    }
}

TEST(URLTest, TextWithoutASchemeOrWithCharactersNoURLHoldsIsNone) {
    // Among the refusals are a scheme that starts with a digit, raw spaces and tabs, an escape cut
    // short ("%2") and one that is not hexadecimal ("%zz").
    for (const char* text : {"", "/usr/local/bin/launchctl", "github.com/dravik/Vell", "://no-scheme", "1http://x",
                             "ht tp://x", "https://example.com/a b", "https://example.com/\tx", "https://x/%2",
                             "https://x/%zz", "https://x/<tag>", "not a url"}) {
        EXPECT_EQ(URL::parse(text), std::nullopt) << text;
    }
}

// A slash already at the end of the path is not doubled, and the query and fragment move behind
// the new component.
TEST(URLTest, AppendsAPathComponentBeforeAnyQueryOrFragment) {
    const struct {
        const char* base;
        const char* appended;
    } cases[] = {
        {"https://github.com/dravik/Vell", "https://github.com/dravik/Vell/issues"},
        {"https://github.com/dravik/Vell/", "https://github.com/dravik/Vell/issues"},
        {"https://github.com/dravik/Vell?tab=readme#top", "https://github.com/dravik/Vell/issues?tab=readme#top"},
    };
    for (const auto& testCase : cases) {
        // The optional is dereferenced unchecked, so a base added to the table has to parse.
        EXPECT_EQ(URL::parse(testCase.base)->appendingPathComponent("issues").absoluteString(), testCase.appended);
    }
}

// The host keeps its case ("Set"), and an IPv6 address keeps its brackets, whose inner colons must
// not be taken for the port's. Slashes with nothing after them give an empty host; without the
// double slash there is none.
TEST(URLTest, TheHostLiesBetweenTheSlashesAndThePathWithoutUserOrPort) {
    const struct {
        const char* text;
        std::optional<std::string> host;
    } cases[] = {
        {"vell://Set?key=a", "Set"},
        {"vell://toggle-hidden", "toggle-hidden"},
        {"vell://get/path#top", "get"},
        {"https://user:pw@example.com:8080/x", "example.com"},
        {"https://[::1]:80/", "[::1]"},
        {"vell://?key=a", ""},
        {"vell:settings", std::nullopt},
        {"vell:/set", std::nullopt},
    };
    for (const auto& testCase : cases) EXPECT_EQ(URL::parse(testCase.text)->host(), testCase.host) << testCase.text;
}

TEST(URLTest, QueryItemsAreSplitInOrderAndPercentDecoded) {
    using Items = std::vector<URLQueryItem>;
    // Items are split first and decoded afterwards, so an escaped "?" or "=" stays inside its
    // value. The split is at the first "=": a=1=2 gives "a" and "1=2". Repeated names are kept,
    // and "+" is not turned into a space.
    const struct {
        const char* text;
        std::optional<Items> items;
    } cases[] = {
        {"vell://set", std::nullopt},
        {"vell://set?key=a&value=b", Items{{"key", "a"}, {"value", "b"}}},
        {"vell://set?key=a%20b&flag&empty=", Items{{"key", "a b"}, {"flag", std::nullopt}, {"empty", ""}}},
        {"vell://get?callback=app%3A%2F%2Fx%3Fy%3D1#frag", Items{{"callback", "app://x?y=1"}}},
        {"vell://get?a=1=2&a=3", Items{{"a", "1=2"}, {"a", "3"}}},
        {"vell://get?plus=a+b", Items{{"plus", "a+b"}}},
        // Bytes that decode to no UTF-8 text stay as they were written.
        {"vell://get?bad=%FF%FE", Items{{"bad", "%FF%FE"}}},
    };
    for (const auto& testCase : cases) EXPECT_EQ(URL::parse(testCase.text)->queryItems(), testCase.items) << testCase.text;
}

TEST(URLTest, QueryItemsSetBackArePercentEncodedButTheUnreservedCharactersAndKeepTheFragment) {
    // The new items replace the old query instead of joining it: old=1 disappears. In the last row
    // the "?" behind the "#" belongs to the fragment and must not be taken for the start of a
    // query.
    const struct {
        const char* text;
        std::vector<URLQueryItem> items;
        const char* expected;
    } cases[] = {
        {"myapp://done?x=1", {{"x", "1"}, {"data", R"({"a":"b c&d=e"})"}},
         "myapp://done?x=1&data=%7B%22a%22%3A%22b%20c%26d%3De%22%7D"},
        {"myapp://done#top", {{"flag", std::nullopt}, {"v", "-._~"}}, "myapp://done?flag&v=-._~#top"},
        {"myapp:done?old=1#f?g", {{"ü", "é"}}, "myapp:done?%C3%BC=%C3%A9#f?g"},
    };
    for (const auto& testCase : cases) {
        const URL set = URL::parse(testCase.text)->settingQueryItems(testCase.items);
        EXPECT_EQ(set.absoluteString(), testCase.expected) << testCase.text;
        // Parsing the result again shows that the escaping loses nothing, not even the difference
        // between a missing value and an empty one.
        EXPECT_EQ(URL::parse(set.absoluteString())->queryItems(), testCase.items) << "reads back as set";
    }
}

// The complement of parsing: the characters must still be legal in a URL, so "a b" is refused
// although it has no scheme either.
TEST(URLTest, ARelativeReferenceIsURLTextWithoutAScheme) {
    EXPECT_TRUE(URL::isRelativeReference("done"));
    EXPECT_TRUE(URL::isRelativeReference(""));
    EXPECT_TRUE(URL::isRelativeReference("//host/path"));
    EXPECT_FALSE(URL::isRelativeReference("myapp://done"));
    EXPECT_FALSE(URL::isRelativeReference("a b"));
}

}  // namespace
}  // namespace vell
