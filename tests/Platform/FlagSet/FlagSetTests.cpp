/*
 * Checks the set operators and the hasAll and hasAny queries on a scoped enum of three single-bit
 * flags.
 */
#include "Platform/FlagSet/FlagSet.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vell {
namespace {

// Each value is its own bit, so apple | plum is 5 and still tells its two members apart.
enum class Fruit : std::uint8_t { apple = 1, pear = 2, plum = 4 };
VELL_FLAG_SET(Fruit)

TEST(FlagSet, HasAllAsksForEveryFlagAndHasAnyForOne) {
    struct Case {
        const char* name;
        Fruit set;
        Fruit asked;
        bool all;
        bool any;
    };
    // With apple (1) set and apple | plum (5) asked, the common part is 1: not all of 5, but not
    // empty either. Asking for nothing gives true for hasAll, as no flag is missing, and false for
    // hasAny.
    const Case cases[] = {
        {"one flag, present", Fruit::apple | Fruit::pear, Fruit::pear, true, true},
        {"one flag, missing", Fruit::apple, Fruit::plum, false, false},
        {"two flags, both present", Fruit::apple | Fruit::pear | Fruit::plum, Fruit::apple | Fruit::plum, true, true},
        {"two flags, one present", Fruit::apple, Fruit::apple | Fruit::plum, false, true},
        {"two flags, none present", Fruit::pear, Fruit::apple | Fruit::plum, false, false},
        {"nothing asked", Fruit::pear, Fruit{}, true, false},
        {"empty set", Fruit{}, Fruit::apple, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hasAll(c.set, c.asked), c.all) << c.name;
        EXPECT_EQ(hasAny(c.set, c.asked), c.any) << c.name;
    }
}

TEST(FlagSet, AddingAndIntersectingKeepOnlyTheFlagsAsked) {
    Fruit basket{};
    basket |= Fruit::apple;
    basket |= Fruit::plum;
    EXPECT_EQ(basket, Fruit::apple | Fruit::plum);
    // 5 & 6 leaves 4, which is plum: pear was asked but is not in the basket.
    EXPECT_EQ(basket & (Fruit::plum | Fruit::pear), Fruit::plum);
    EXPECT_EQ(basket & Fruit::pear, Fruit{});
}

}  // namespace
}  // namespace vell
