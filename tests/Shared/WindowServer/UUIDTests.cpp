/*
 * Checks that UUID text is parsed in either case and written in capitals, that malformed text
 * gives no value, and that equality and hashing agree. Random UUIDs are checked for their fixed
 * digits, for surviving a round trip through text and for not repeating.
 */
#include "Shared/WindowServer/UUID.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace vell {
namespace {

TEST(UUIDTest, ParsesTheCanonicalFormInEitherCase) {
    const auto upper = UUID::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->string(), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(UUID::parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"), upper);
    EXPECT_NE(UUID::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F8"), upper);
}

TEST(UUIDTest, AnythingElseIsNoUUID) {
    // Several of these have the right length of 36 and fail only on a misplaced hyphen, a digit
    // outside hexadecimal or spaces for hyphens, so a length check alone would let them through.
    for (const char* text : {"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F90",
                             "0A1B2C3D4E5F-6071-8293-A4B5C6D7E8F9-", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG",
                             "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", "0A1B2C3D 4E5F 6071 8293 A4B5C6D7E8F9"}) {
        EXPECT_EQ(UUID::parse(text), std::nullopt) << text;
    }
}

TEST(UUIDTest, EqualUUIDsHashAlike) {
    const auto upper = *UUID::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    const auto lower = *UUID::parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    const auto lastByteApart = *UUID::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F8");
    const auto firstByteApart = *UUID::parse("1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    // The upper-case and lower-case forms are one value, so four entries leave three. The other
    // two differ in the first or the last byte, so both ends take part in equality.
    const std::unordered_set<UUID> uuids = {upper, lower, lastByteApart, firstByteApart};
    EXPECT_EQ(uuids.size(), 3u);
    EXPECT_EQ(std::hash<UUID>{}(upper), std::hash<UUID>{}(lower));
}

TEST(UUIDTest, RandomUUIDsAreVersionFourAndDistinct) {
    std::unordered_set<UUID> seen;
    for (int round = 0; round < 1000; ++round) {
        const auto uuid = UUID::random();
        const auto text = uuid.string();
        // Index 14 follows 8 digits, a hyphen, 4 digits and a hyphen, and holds the version.
        EXPECT_EQ(text[14], '4') << text;
        // Index 19 starts the fourth group. Its top two bits are fixed at binary 10, which allows
        // only 8, 9, A and B.
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(UUID::parse(text), uuid) << text;
        // insert reports false for a value already in the set, so a repeat fails here.
        EXPECT_TRUE(seen.insert(uuid).second) << text;
    }
}

}  // namespace
}  // namespace vell
