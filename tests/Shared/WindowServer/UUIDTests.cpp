#include "Shared/WindowServer/UUID.h"

#include <gtest/gtest.h>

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
    for (const char* text : {"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F90",
                             "0A1B2C3D4E5F-6071-8293-A4B5C6D7E8F9-", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG",
                             "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", "0A1B2C3D 4E5F 6071 8293 A4B5C6D7E8F9"}) {
        EXPECT_EQ(UUID::parse(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace vell
