#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "tests/Vell/ItemManager/CachePassFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::StartsWith;

// A pass whose move reached the move gate does not publish its reading: the authoritative recache, past the
// recent-move check, does.
class RelocationPassTest : public CachePassTest {
protected:
    void passMoving() {
        auto handle = startTask(loop, manager.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true}));
        advanceAwaitingItemService(time, loop, reader.itemService(), std::chrono::seconds(30));
        settle();
        EXPECT_TRUE(handle.isFinished());
    }
    std::vector<std::string> cachedIdentifiers(MenuBarSectionName section) const {
        std::vector<std::string> identifiers;
        for (const MenuBarItem& item : manager.itemCache.get().items(section)) {
            identifiers.push_back(item.tag.tagIdentifier());
        }
        return identifiers;
    }
};

TEST_F(RelocationPassTest, ANewItemIsMovedToTheNewItemsSectionAndTheRecachePublishesIt) {
    // A new item appears at the bar's left end, in the hidden section: new items here go to the visible one.
    manager.layoutStore().newItemsPlacement().set({"visible"});
    // As the set-up does when no item is known yet: the first pass takes the bar as it is.
    manager.newLeftmostItemRelocator().suppressNextRelocation();
    pass();
    const std::int64_t cycles = manager.cachePipeline().completedCacheCycles().get();
    ASSERT_FALSE(manager.layoutStore().knownItemIdentifiers().get().empty());

    const sim::Pid fresh = launch("com.example.fresh");
    sim::StatusItemDescription description;
    description.autosaveName = "Fresh";
    world.createStatusItem(fresh, description);
    settle();
    answerEveryItem();
    logLines.sinceLastLook();
    passMoving();

    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(AllOf(StartsWith("INFO Relocating new item <com.example.fresh:Fresh"),
                                      EndsWith(" to visible section"))));
    EXPECT_THAT(lines,
                Contains("DEBUG New-leftmost relocation attempt reached moveGate; scheduling authoritative recache"));
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), cycles + 1) << "only the recache publishes";
    EXPECT_THAT(cachedIdentifiers(MenuBarSectionName::visible), Contains("com.example.fresh:Fresh"));
    EXPECT_TRUE(manager.layoutStore().knownItemIdentifiers().get().contains("com.example.fresh:Fresh"));
}

TEST_F(RelocationPassTest, APendingItemBackInTheVisibleSectionIsMovedHomeByThePass) {
    addItem(launch("com.example.back"), "Back", -1.0);
    settle();
    answerEveryItem();
    manager.newLeftmostItemRelocator().suppressNextRelocation();
    pass();
    ASSERT_THAT(cachedIdentifiers(MenuBarSectionName::visible), Contains("com.example.back:Back"));
    manager.layoutStore().pendingRelocations().set({{"com.example.back:Back", "hidden"}});

    logLines.sinceLastLook();
    passMoving();

    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG Pending-item relocation attempt reached moveGate; scheduling authoritative recache"));
    EXPECT_EQ(cachedIdentifiers(MenuBarSectionName::hidden).back(), "com.example.back:Back");
    EXPECT_TRUE(manager.layoutStore().pendingRelocations().get().empty());
}

}  // namespace
}  // namespace vell::test
