/*
 * Pins down the text a tag takes as a cache key: a kind letter, the namespace's value, the
 * instance index and the title, joined by colons. One test writes keys, one reads well-formed
 * ones, one offers text that has to be refused, and the last sends tags out through cacheKey() and
 * back through fromCacheKey(). The window identifier is no part of the key, so parsed tags are
 * compared with expectations that hold none.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include <gtest/gtest.h>

#include <limits>

namespace vell {
namespace {

using Namespace = MenuBarItemTag::Namespace;

const UUID kKeyOwnerUUID = *UUID::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
constexpr auto kLargestIndex = std::numeric_limits<std::int64_t>::max();
constexpr auto kSmallestIndex = std::numeric_limits<std::int64_t>::min();

// Field by field, so that a window identifier left in by mistake shows even where equality ignores it.
void expectSameFields(const MenuBarItemTag& actual, const MenuBarItemTag& expected, const std::string& context) {
    EXPECT_EQ(actual.namespace_, expected.namespace_) << context;
    EXPECT_EQ(actual.title, expected.title) << context;
    EXPECT_EQ(actual.windowID, expected.windowID) << context;
    EXPECT_EQ(actual.instanceIndex, expected.instanceIndex) << context;
}

TEST(MenuBarItemTagCacheKeyTest, KeysWriteKindValueIndexAndTitle) {
    // The title comes last because it may hold colons itself: index 2 and title "a:b" give "2:a:b"
    // at the end, and window 42 leaves no trace. The null namespace has no value to write, which
    // leaves two colons in a row.
    const std::vector<std::pair<MenuBarItemTag, const char*>> cases = {
        {MenuBarItemTag::clock(), "s:com.apple.controlcenter:0:Clock"},
        {{Namespace::string("com.example.app"), "a:b", 42, 2}, "s:com.example.app:2:a:b"},
        {{Namespace::null(), "Foo", std::nullopt, 3}, "n::3:Foo"},
        {{Namespace::uuid(kKeyOwnerUUID), "", 7, -4}, "u:0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9:-4:"},
    };
    for (const auto& [tag, key] : cases) EXPECT_EQ(tag.cacheKey(), key);
}

TEST(MenuBarItemTagCacheKeyTest, WellFormedKeysParse) {
    // Everything after the third colon is title, so "s:x:2:a:b" gives index 2 and "a:b". A value
    // after "n" is dropped, while an empty value after "s" is a string namespace with empty text.
    // UUID letters may be in either case.
    const std::vector<std::pair<const char*, MenuBarItemTag>> cases = {
        {"s:com.apple.controlcenter:0:Clock", MenuBarItemTag::clock()},
        {"s:x:2:a:b", {Namespace::string("x"), "a:b", std::nullopt, 2}},
        {"n::0:Foo", {Namespace::null(), "Foo", std::nullopt, 0}},
        {"n:ignored:0:Foo", {Namespace::null(), "Foo", std::nullopt, 0}},
        {"s::0:Foo", {Namespace::string(""), "Foo", std::nullopt, 0}},
        {"s:x:0:", {Namespace::string("x"), "", std::nullopt, 0}},
        {"s:x:+5:Foo", {Namespace::string("x"), "Foo", std::nullopt, 5}},
        {"s:x:-5:Foo", {Namespace::string("x"), "Foo", std::nullopt, -5}},
        {"s:x:9223372036854775807:Foo", {Namespace::string("x"), "Foo", std::nullopt, kLargestIndex}},
        {"s:x:-9223372036854775808:Foo", {Namespace::string("x"), "Foo", std::nullopt, kSmallestIndex}},
        {"u:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9:1:Foo", {Namespace::uuid(kKeyOwnerUUID), "Foo", std::nullopt, 1}},
    };
    for (const auto& [key, expected] : cases) {
        const auto parsed = MenuBarItemTag::fromCacheKey(key);
        // Stops the test here, since the next line dereferences the result.
        ASSERT_TRUE(parsed) << key;
        expectSameFields(*parsed, expected, key);
    }
}

TEST(MenuBarItemTagCacheKeyTest, MalformedKeysDoNotParse) {
    // The first four have fewer than three colons. Then come indexes that are not wholly one
    // signed decimal number, ending with 9223372036854775808, one above the largest 64-bit value.
    // The rest have an unknown kind letter, where case counts, or a "u" value that is no UUID.
    for (const char* key :
         {"", "s", "s:x", "s:x:1", "s:x::Foo", "s:x:1a:Foo", "s:x:+:Foo", "s:x:-:Foo", "s:x:+-1:Foo", "s:x: 1:Foo",
          "s:x:1 :Foo", "s:x:0x1:Foo", "s:x:9223372036854775808:Foo", "q:x:1:Foo", ":x:1:Foo", "S:x:1:Foo",
          "u:not-a-uuid:0:Foo", "u::0:Foo"}) {
        EXPECT_FALSE(MenuBarItemTag::fromCacheKey(key).has_value()) << key;
    }
}

TEST(MenuBarItemTagCacheKeyTest, RoundTripKeepsAllButTheWindow) {
    // The title "a:b:3" ends like an index, yet has to come back whole, with the index 2 that was
    // written before it.
    const std::vector<MenuBarItemTag> tags = {
        MenuBarItemTag::clock(),
        {Namespace::controlCenter(), "WiFi", 12, 1},
        {Namespace::string("com.example.app"), "a:b:3", 42, 2},
        {Namespace::string(""), "", 1, 0},
        {Namespace::uuid(kKeyOwnerUUID), "AudioVideoModule", 5, -1},
        {Namespace::null(), "Foo", 9, 0},
    };
    for (const auto& tag : tags) {
        const auto parsed = MenuBarItemTag::fromCacheKey(tag.cacheKey());
        ASSERT_TRUE(parsed) << tag.cacheKey();
        auto expected = tag;
        // The key cannot give the window back, so the expectation drops it while every other field
        // stays.
        expected.windowID.reset();
        expectSameFields(*parsed, expected, tag.cacheKey());
    }
}

}  // namespace
}  // namespace vell
