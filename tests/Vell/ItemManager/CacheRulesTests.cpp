/*
 * Checks two rules of CachePass: how the result of a move changes the options of the recache that
 * follows, and how the window IDs of recent readings are kept. The first compares whole option
 * sets from a static function; the second records readings through a manager and checks both the
 * returned union and the stored cycles.
 */
#include "Vell/ItemManager/Cache/CachePass.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vell::test {
namespace {

TEST(AuthoritativeRecacheTest, ARecacheSkipsTheRecentMoveCheckAndAfterAnInterruptionOnlyLooks) {
    // These flags must come through in both cases. The sets are compared whole, so a flag switched
    // on needlessly fails too.
    const CacheOptions scheduling{.resolveSourcePID = true, .reuseCachedIdentities = true,
                                  .bypassSavedLayoutCooldown = true, .forcePersistSavedOrder = true};
    struct Case {
        MoveResult result;
        CacheOptions expected;
    };
    const std::vector<Case> cases = {
        {MoveResult::moved,
         {.skipRecentMoveCheck = true, .resolveSourcePID = true, .reuseCachedIdentities = true,
          .bypassSavedLayoutCooldown = true, .forcePersistSavedOrder = true}},
        {MoveResult::interrupted,
         {.skipRecentMoveCheck = true, .resolveSourcePID = true, .reuseCachedIdentities = true,
          .skipSavedLayoutApply = true, .suppressAutomaticMoves = true, .suppressSavedOrderPersistence = true,
          .bypassSavedLayoutCooldown = true, .forcePersistSavedOrder = true}},
    };
    for (const Case& test : cases) {
        const CacheOptions options = CachePass::authoritativeRecacheOptions(scheduling, test.result);
        EXPECT_EQ(options, test.expected) << static_cast<int>(test.result);
    }
}

using RecentWindowCyclesTest = MenuBarItemManagerTest;

TEST_F(RecentWindowCyclesTest, TheLastTenReadingsAreKeptOldestOutFirstAndTheirWindowsAnswered) {
    NotificationCount notifications(manager->cachePass().recentItemWindowIDCycles());
    std::set<WindowID> recent;
    // Twelve readings against a limit of ten push out passes 1 and 2, so the oldest kept is {3,
    // 103} and the returned union holds 20 IDs.
    for (WindowID pass = 1; pass <= 12; ++pass) {
        const std::vector<MenuBarItem> reading = {itemOfWindow(pass), itemOfWindow(100 + pass)};
        recent = manager->cachePass().recordItemWindowIDCycle(reading);
    }
    // A reading that pushes out an older one still notifies only once.
    EXPECT_EQ(notifications.count(), 12);
    const auto& cycles = manager->cachePass().recentItemWindowIDCycles().get();
    ASSERT_EQ(cycles.size(), 10u);
    EXPECT_EQ(cycles.front(), (std::set<WindowID>{3, 103}));
    EXPECT_EQ(cycles.back(), (std::set<WindowID>{12, 112}));
    std::set<WindowID> expected;
    for (WindowID pass = 3; pass <= 12; ++pass) expected.insert({pass, 100 + pass});
    EXPECT_EQ(recent, expected);
}

}  // namespace
}  // namespace vell::test
