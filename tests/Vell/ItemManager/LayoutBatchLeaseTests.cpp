/*
 * Drives the lease that one layout batch at a time can hold, and the generation counter that tells
 * an old lease from the current one. An acquire is granted when no lease is active or the holder's
 * kind is not higher; it then steps the generation, which makes the earlier lease stale. Revoking
 * the holder's kind steps it too, while a release only clears the lease. Most tests use
 * LayoutBatches alone with a counting cancel callback; one goes through the manager and advances
 * time to see a scheduled re-sort dropped.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using BatchKind = LayoutBatchKind;

// The batches over a circuit breaker of their own, counting the re-sorts they cancel.
class LayoutBatchLeaseTest : public MenuBarItemManagerTest {
protected:
    // The callback captures this, so its count goes to the test's own cancelledResorts whichever
    // instance is in use. A start generation other than 0 lets a test begin right before the wrap.
    std::unique_ptr<LayoutBatches> makeBatches(std::uint64_t generation = 0) {
        return std::make_unique<LayoutBatches>(LayoutBatches::Dependencies{
            .circuitBreaker = breaker,
            .log = DiagLog("MenuBarItemManager"),
            .cancelProfileResort = [this] { ++cancelledResorts; },
            .generation = generation,
        });
    }
    std::optional<LayoutBatchLease> acquire(BatchKind kind) { return batches->acquireLease(kind); }
    bool isCurrent(const LayoutBatchLease& lease) const { return batches->isLeaseCurrent(lease.generation, lease.kind); }
    std::optional<LayoutBatchLease> active() const { return batches->activeLease(); }
    std::uint64_t generation() const { return batches->generation(); }

    // Declared before batches, because members are initialised in declaration order and
    // makeBatches reads breaker.
    MoveCircuitBreaker breaker{DiagLog("MenuBarItemManager")};
    int cancelledResorts = 0;
    std::unique_ptr<LayoutBatches> batches = makeBatches();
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
    // These helpers build closures rather than act at once: the event must run after the loop has
    // made fresh batches and taken the start lease. They capture this, not the batches object, so
    // they reach the instance of the current round.
    const auto acquiring = [this](BatchKind kind) { return [this, kind] { return acquire(kind); }; };
    const auto revoking = [this](BatchKind kind) {
        return [this, kind]() -> std::optional<LayoutBatchLease> {
            batches->revokeLease(kind);
            return std::nullopt;
        };
    };
    const auto releasing = [this](LayoutBatchLease lease) {
        return [this, lease]() -> std::optional<LayoutBatchLease> {
            batches->releaseLease(lease);
            return std::nullopt;
        };
    };
    // A start lease has generation 1, since fresh batches count from 0. A granted acquire and a
    // revoke of the holder's kind lead to 2; a refused acquire, a revoke of another kind and a
    // release stay at 1. The superseded release has the right kind but generation 0, so the active
    // lease must survive it.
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
        batches = makeBatches();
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

// The generations run 1 for the restore, 2 for the explicit apply, 3 after the revoke and 4 for
// the next lease. The late release of generation 1 must not end the lease of generation 2.
TEST_F(LayoutBatchLeaseTest, ASupersededOrRevokedLeaseIsNeverCurrentAgain) {
    const auto restore = acquire(BatchKind::savedRestore);
    const auto explicitApply = acquire(BatchKind::explicitProfile);
    ASSERT_TRUE(restore && explicitApply);
    EXPECT_FALSE(isCurrent(*restore));
    EXPECT_TRUE(isCurrent(*explicitApply));

    batches->releaseLease(*restore);
    EXPECT_EQ(active(), explicitApply);

    batches->revokeLease(BatchKind::explicitProfile);
    EXPECT_FALSE(isCurrent(*explicitApply));
    // The counter now reads 3 with no lease behind it, so a matching generation alone must not
    // pass as current.
    for (BatchKind kind : {BatchKind::savedRestore, BatchKind::profileResort, BatchKind::explicitProfile}) {
        EXPECT_FALSE(batches->isLeaseCurrent(generation(), kind));
    }
    const auto next = acquire(BatchKind::savedRestore);
    EXPECT_EQ(next, (LayoutBatchLease{4, BatchKind::savedRestore}));
}

TEST_F(LayoutBatchLeaseTest, AnExplicitProfileApplyCancelsAScheduledResortEvenWithoutALease) {
    manager->rearmActiveProfileLayout(ProfileLayoutSpec{});
    manager->scheduleProfileResort();
    // Leaves the re-sort without a lease, so the explicit acquire has none to supersede and must
    // cancel the schedule itself.
    manager->layoutBatches().revokeLease(BatchKind::profileResort);
    time.runUntilIdle();
    logLines.sinceLastLook();

    EXPECT_TRUE(manager->acquireLayoutBatchLease(BatchKind::explicitProfile));
    // Gives a re-sort that was still scheduled time to run; the empty log then shows that it did
    // not.
    time.advance(std::chrono::seconds(2));

    EXPECT_THAT(logLines.sinceLastLook(), ::testing::IsEmpty()) << "no re-sort ran";
    EXPECT_FALSE(manager->profileResort().isPending());
}

TEST_F(LayoutBatchLeaseTest, OnlyAnExplicitProfileApplyCancelsAResort) {
    acquire(BatchKind::savedRestore);
    acquire(BatchKind::profileResort);
    EXPECT_EQ(cancelledResorts, 0);
    acquire(BatchKind::explicitProfile);
    EXPECT_EQ(cancelledResorts, 1);
}

// Unsigned arithmetic takes the largest value plus one to 0. Generation 0 can thus belong to a
// real lease and must not be read as a sign of no lease.
TEST_F(LayoutBatchLeaseTest, TheGenerationWrapsAtTheEndOfItsRange) {
    batches = makeBatches(std::numeric_limits<std::uint64_t>::max());

    EXPECT_EQ(acquire(BatchKind::profileResort), (LayoutBatchLease{0, BatchKind::profileResort}));
    EXPECT_EQ(generation(), 0u);
}

}  // namespace
}  // namespace vell::test
