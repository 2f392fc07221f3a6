#include "Platform/Concurrency/Sleep.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using BatchKind = LayoutBatchKind;

class LayoutBatchLeaseTest : public MenuBarItemManagerTest {
protected:
    std::optional<LayoutBatchLease> acquire(BatchKind kind) { return manager->acquireLayoutBatchLease(kind); }
    bool isCurrent(const LayoutBatchLease& lease) const {
        return manager->isLayoutBatchLeaseCurrent(lease.generation, lease.kind);
    }
    std::optional<LayoutBatchLease> active() const { return manager->activeLayoutBatchLease.get(); }
    std::uint64_t generation() const { return manager->layoutBatchGeneration.get(); }
};

// Each row of the table from one starting state: an active lease of `start` (none for no lease) at generation 1,
// or no lease at generation 0.
TEST_F(LayoutBatchLeaseTest, EveryEventOfTheStateTableLeadsToItsNextState) {
    struct Case {
        std::string name;
        std::optional<BatchKind> start;
        std::function<std::optional<LayoutBatchLease>()> event;
        std::optional<LayoutBatchLease> returned;
        std::optional<LayoutBatchLease> next;
        std::uint64_t nextGeneration;
    };
    const auto acquiring = [this](BatchKind kind) { return [this, kind] { return acquire(kind); }; };
    const auto revoking = [this](BatchKind kind) {
        return [this, kind]() -> std::optional<LayoutBatchLease> {
            manager->revokeLayoutBatchLease(kind);
            return std::nullopt;
        };
    };
    const auto releasing = [this](LayoutBatchLease lease) {
        return [this, lease]() -> std::optional<LayoutBatchLease> {
            manager->releaseLayoutBatchLease(lease);
            return std::nullopt;
        };
    };
    const std::vector<Case> cases = {
        {"no lease, acquire", std::nullopt, acquiring(BatchKind::savedRestore),
         LayoutBatchLease{1, BatchKind::savedRestore}, LayoutBatchLease{1, BatchKind::savedRestore}, 1},
        {"acquire a lower kind", BatchKind::explicitProfile, acquiring(BatchKind::profileResort), std::nullopt,
         LayoutBatchLease{1, BatchKind::explicitProfile}, 1},
        {"acquire the same kind", BatchKind::savedRestore, acquiring(BatchKind::savedRestore),
         LayoutBatchLease{2, BatchKind::savedRestore}, LayoutBatchLease{2, BatchKind::savedRestore}, 2},
        {"acquire a higher kind", BatchKind::savedRestore, acquiring(BatchKind::explicitProfile),
         LayoutBatchLease{2, BatchKind::explicitProfile}, LayoutBatchLease{2, BatchKind::explicitProfile}, 2},
        {"revoke its kind", BatchKind::profileResort, revoking(BatchKind::profileResort), std::nullopt, std::nullopt,
         2},
        {"revoke another kind", BatchKind::savedRestore, revoking(BatchKind::profileResort), std::nullopt,
         LayoutBatchLease{1, BatchKind::savedRestore}, 1},
        {"no lease, revoke", std::nullopt, revoking(BatchKind::savedRestore), std::nullopt, std::nullopt, 0},
        {"the holder releases", BatchKind::profileResort, releasing({1, BatchKind::profileResort}), std::nullopt,
         std::nullopt, 1},
        {"a superseded holder releases", BatchKind::profileResort, releasing({0, BatchKind::profileResort}),
         std::nullopt, LayoutBatchLease{1, BatchKind::profileResort}, 1},
    };
    for (const Case& c : cases) {
        manager = std::make_unique<MenuBarItemManager>(managerSettings.dependencies());
        if (c.start) acquire(*c.start);
        EXPECT_EQ(c.event(), c.returned) << c.name;
        EXPECT_EQ(active(), c.next) << c.name;
        EXPECT_EQ(generation(), c.nextGeneration) << c.name;
    }
}

TEST_F(LayoutBatchLeaseTest, ADeferredKindIsLoggedAndTheHigherHolderKeepsItsLease) {
    const auto explicitApply = acquire(BatchKind::explicitProfile);
    logLines.sinceLastLook();

    EXPECT_FALSE(acquire(BatchKind::profileResort));
    EXPECT_FALSE(acquire(BatchKind::savedRestore));

    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Layout batch profileResort deferred behind explicitProfile",
                            "DEBUG Layout batch savedRestore deferred behind explicitProfile"));
    ASSERT_TRUE(explicitApply);
    EXPECT_TRUE(isCurrent(*explicitApply));
}

TEST_F(LayoutBatchLeaseTest, ASupersededOrRevokedLeaseIsNeverCurrentAgain) {
    const auto restore = acquire(BatchKind::savedRestore);
    const auto explicitApply = acquire(BatchKind::explicitProfile);
    ASSERT_TRUE(restore && explicitApply);
    EXPECT_FALSE(isCurrent(*restore));
    EXPECT_TRUE(isCurrent(*explicitApply));

    manager->releaseLayoutBatchLease(*restore);
    EXPECT_EQ(active(), explicitApply);

    manager->revokeLayoutBatchLease(BatchKind::explicitProfile);
    EXPECT_FALSE(isCurrent(*explicitApply));
    for (BatchKind kind : {BatchKind::savedRestore, BatchKind::profileResort, BatchKind::explicitProfile}) {
        EXPECT_FALSE(manager->isLayoutBatchLeaseCurrent(generation(), kind));
    }
    const auto next = acquire(BatchKind::savedRestore);
    EXPECT_EQ(next, (LayoutBatchLease{4, BatchKind::savedRestore}));
}

TEST_F(LayoutBatchLeaseTest, AnExplicitProfileApplyCancelsAScheduledResortEvenWithoutALease) {
    bool resorted = false;
    auto resort = [&]() -> Task<void> {
        co_await sleep(std::chrono::seconds(1));
        resorted = true;
    };
    manager->profileResortTask.set(startTask(loop, resort()));
    time.runUntilIdle();

    EXPECT_TRUE(acquire(BatchKind::explicitProfile));
    time.advance(std::chrono::seconds(2));

    EXPECT_FALSE(resorted);
    EXPECT_FALSE(manager->profileResortTask.get());
}

TEST_F(LayoutBatchLeaseTest, TheGenerationWrapsAtTheEndOfItsRange) {
    manager->layoutBatchGeneration.set(std::numeric_limits<std::uint64_t>::max());
    NotificationCount notifications(manager->layoutBatchGeneration);

    EXPECT_EQ(acquire(BatchKind::profileResort), (LayoutBatchLease{0, BatchKind::profileResort}));
    EXPECT_EQ(notifications.count(), 1);
}

}  // namespace
}  // namespace vell::test
