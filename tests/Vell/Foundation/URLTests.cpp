#include "Vell/Foundation/URL.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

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
    for (const char* text : {"", "/usr/local/bin/launchctl", "github.com/dravik/Vell", "://no-scheme", "1http://x",
                             "ht tp://x", "https://example.com/a b", "https://example.com/\tx", "https://x/%2",
                             "https://x/%zz", "https://x/<tag>", "not a url"}) {
        EXPECT_EQ(URL::parse(text), std::nullopt) << text;
    }
}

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
        EXPECT_EQ(URL::parse(testCase.base)->appendingPathComponent("issues").absoluteString(), testCase.appended);
    }
}

}  // namespace
}  // namespace vell
