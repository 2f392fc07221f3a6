/*
 * Checks that an error code is described as its number, a colon and a name, and that a number
 * without a name keeps its number and reads as unknown.
 */
#include "Shared/WindowServer/CGErrorDescription.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

TEST(CGErrorDescriptionTest, EveryCodeHasItsText) {
    // 1005 and 1009 lie between named codes, so being within the range is not enough to have a
    // name.
    const struct {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {0, "0: success"},
        {1000, "1000: failure"},
        {1001, "1001: illegalArgument"},
        {1002, "1002: invalidConnection"},
        {1003, "1003: invalidContext"},
        {1004, "1004: cannotComplete"},
        {1005, "1005: unknown"},
        {1006, "1006: notImplemented"},
        {1007, "1007: rangeCheck"},
        {1008, "1008: typeCheck"},
        {1009, "1009: unknown"},
        {1010, "1010: invalidOperation"},
        {1011, "1011: noneAvailable"},
        {1012, "1012: unknown"},
        {-1, "-1: unknown"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(description(static_cast<CGError>(testCase.code)), testCase.text);
    }
}

}  // namespace
}  // namespace vell
