/*
 * Checks how a profile apply arms its values in memory, commits them to the store, finishes or
 * rolls back, and how later re-sorts and interrupted batches build on that. Arming takes a new
 * token and keeps the earlier values as a snapshot under it; a rollback puts them back if its
 * token still owns the snapshot, and a full commit gives the snapshot up. Re-sorts add a lease
 * whose generation tells a delayed task whether it may still act. The fixtures build on each
 * other, from the committed profile to the schedules, the settling periods and a run part way
 * through its moves. Time is virtual, and the logs are read since the last look, so each step has
 * to drain what it doesn't mean to check.
 */
#include "Platform/Events/Cursor.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The five values a profile apply arms and a rollback puts back.
struct ArmedProfileValues {
    std::set<std::string> pinnedHidden;
    std::set<std::string> pinnedAlwaysHidden;
    SectionOrder sectionOrder;
    std::optional<ProfileLayoutSpec> layout;
    std::set<std::string> itemIdentifiers;

    bool operator==(const ArmedProfileValues&) const = default;
};

// Gathers the values from both of their homes: the pins and the section order live in the layout
// store, the layout and its item identifiers in the apply state. A rollback that reached just one
// of the two shows up as a difference.
ArmedProfileValues armedValuesOf(const MenuBarItemManager& manager) {
    const ProfileApplyState& state = manager.profileApplyState();
    const LayoutStore& store = manager.layoutStore();
    return {store.pinnedHiddenBundleIDs().get(), store.pinnedAlwaysHiddenBundleIDs().get(),
            store.savedSectionOrder().get(), state.activeProfileLayout(), state.activeProfileItemIdentifiers()};
}

// Names no always-hidden pins, although the committed values below hold one; the store's pins need
// not match the layout in force.
const ProfileLayoutSpec kCommittedSpec{.pinnedHidden = {"com.example.old"},
                                       .sectionOrder = {{"hidden", {"com.example.o:O"}}},
                                       .itemOrder = {{"hidden", {"com.example.o:O"}}}};
// Its item order names y twice, in two sections.
const ProfileLayoutSpec kNewSpec{
    .pinnedHidden = {"com.example.h"},
    .pinnedAlwaysHidden = {"com.example.ah"},
    .sectionOrder = {{"hidden", {"com.example.x:X", "com.example.y:Y"}}, {"visible", {"com.example.z:Z"}}},
    .itemSectionMap = {{"com.example.x:X", "hidden"}},
    .itemOrder = {{"hidden", {"com.example.x:X", "com.example.y:Y"}}, {"visible", {"com.example.y:Y", "com.example.z:Z"}}},
};
// Leaves the always-hidden pins empty, so arming it after the new layout has to clear that set and
// not merge into it.
const ProfileLayoutSpec kNewerSpec{.pinnedHidden = {"com.example.newer"},
                                   .sectionOrder = {{"visible", {"com.example.n:N"}}},
                                   .itemOrder = {{"visible", {"com.example.n:N"}}}};

// The always-hidden pin comes from no layout here. A rollback that derived the values from the
// committed layout, and not from the snapshot, would lose it.
const ArmedProfileValues kCommittedValues{{"com.example.old"}, {"com.example.oldAH"}, kCommittedSpec.sectionOrder,
                                          kCommittedSpec, {"com.example.o:O"}};
// The identifiers are the union over the sections of the item order: x and y from hidden, y and z
// from visible, which makes three with y counted once.
const ArmedProfileValues kNewValues{kNewSpec.pinnedHidden, kNewSpec.pinnedAlwaysHidden, kNewSpec.sectionOrder, kNewSpec,
                                    {"com.example.x:X", "com.example.y:Y", "com.example.z:Z"}};
const ArmedProfileValues kNewerValues{kNewerSpec.pinnedHidden, {}, kNewerSpec.sectionOrder, kNewerSpec,
                                      {"com.example.n:N"}};

// A rollback logs this line when its token owns the snapshot and the next one when it doesn't, so
// the log tells which way it went even where the values look alike.
const std::string kRolledBack =
    "INFO applyProfileLayout: aborted apply rolled back in-memory profile state to the last committed profile";
const std::string kNotOwner =
    "DEBUG applyProfileLayout: cancelled apply no longer owns the armed profile state, skipping rollback";
// The system log files warnings at its error level.
const std::string kOrderWithheld =
    "ERROR Skipping the profile's saved section order write; the bulk apply left planned moves unenacted";

// An item manager whose last committed profile is in force, as loaded from the store.
class ProfileApplyStateTest : public ItemManagerAppTest {
protected:
    ProfileApplyStateTest() { arrangeCommittedProfile(); }
    // Also between the cases of a table: nothing stored, nothing armed, no batch left unfinished; the token goes
    // on rising.
    void arrangeCommittedProfile() {
        // Has to come first: it puts back whatever snapshot a case left, and the lines below then
        // overwrite the result with the committed values. A snapshot left standing would otherwise
        // belong to the case before.
        if (state.priorProfileApplySnapshot()) state.rollbackAbortedProfileApply(state.profileApplyToken());
        manager.layoutStore().pinnedHiddenBundleIDs().set(kCommittedValues.pinnedHidden);
        manager.layoutStore().pinnedAlwaysHiddenBundleIDs().set(kCommittedValues.pinnedAlwaysHidden);
        manager.layoutStore().savedSectionOrder().set(kCommittedValues.sectionOrder);
        // Sets the layout and its identifiers without arming, so no token is taken and no snapshot
        // appears.
        manager.rearmActiveProfileLayout(kCommittedSpec);
        // Lowers the applying flag and makes one known item the sorted set. The cases can then
        // tell a set left alone, which still holds that item, from one that was replaced or
        // emptied.
        state.finishProfileApply(ApplySource::profile, std::vector{appItem("com.example.before", "B")});
        // With no moves left over, the record of an unfinished batch is cleared; otherwise the
        // next case's commit would withhold the section order.
        manager.recordBulkApplyOutcome(0, false);
        for (const char* key : {"MenuBarItemManager.savedSectionOrder", "MenuBarItemManager.pinnedHiddenBundleIDs",
                                "MenuBarItemManager.pinnedAlwaysHiddenBundleIDs"}) {
            // Comes after the calls above, since a rollback can write the earlier pins back to the
            // store and the cases expect to start with nothing stored.
            defaults.remove(key);
        }
        logLines.sinceLastLook();
    }
    // Gives nothing both for an absent value and for one that isn't a list of strings. The list
    // becomes a set because the order in which the pins are stored doesn't matter.
    std::optional<std::set<std::string>> storedPinnedHidden() const {
        const auto value = defaults.value("MenuBarItemManager.pinnedHiddenBundleIDs");
        const auto list = value ? LayoutStoreValues::stringArray(*value) : std::nullopt;
        return list ? std::optional(std::set<std::string>(list->begin(), list->end())) : std::nullopt;
    }

    ProfileApplyState& state = manager.profileApplyState();
    // The items an apply last saw: one of them a divider.
    const std::vector<MenuBarItem> seenItems = {appItem("com.example.x", "X"),
                                                itemWithTag(MenuBarItemTag::hiddenControlItem()),
                                                appItem("com.example.z", "Z")};
};

TEST_F(ProfileApplyStateTest, ArmingRollbackCommitAndFinishingFollowTheTokenThatOwnsTheSnapshot) {
    using Manager = MenuBarItemManager;
    // The layout is captured by value, so the returned call owns its copy and can run later, from
    // the table.
    const auto arm = [](const ProfileLayoutSpec& layout) {
        return [layout](Manager& m) { m.profileApplyState().armProfileApplyState(ApplySource::profile, layout); };
    };
    // Tokens count from the one in force before the case: the first arm of a case takes 1.
    std::int64_t tokenBefore = 0;
    // Captures the starting token by reference, because the table is built before any case has set
    // it. If the token stands at 5 when a case begins, rollback(2) aims at 7, the token of that
    // case's second arm.
    const auto rollback = [&tokenBefore](std::int64_t token) {
        return [&tokenBefore, token](Manager& m) {
            m.profileApplyState().rollbackAbortedProfileApply(tokenBefore + token);
        };
    };
    const std::function<void(Manager&)> commit = [](Manager& m) {
        m.profileApplyState().commitProfileSectionOrder(ApplySource::profile);
    };
    const std::function<void(Manager&)> finish = [this](Manager& m) {
        m.profileApplyState().finishProfileApply(ApplySource::profile, seenItems);
    };
    // Reports one move not made, then drops what the report logs, since each case compares its
    // whole log.
    const std::function<void(Manager&)> unfinishedBatch = [this](Manager& m) {
        m.recordBulkApplyOutcome(1, false);
        logLines.sinceLastLook();
    };
    // Two identifiers for three seen items: the divider among them doesn't count as sorted.
    const std::set<std::string> seenIdentifiers = {"com.example.x:X", "com.example.z:Z"};
    const std::set<std::string> before = {"com.example.before:B"};
    struct Case {
        std::string name;
        std::vector<std::function<void(Manager&)>> calls;
        ArmedProfileValues values;
        bool applying;
        // Both tokens are relative to the one before the case. No snapshot token means that no
        // snapshot is left to roll back to.
        std::int64_t token;
        std::optional<std::int64_t> snapshotToken;
        std::set<std::string> sorted;
        std::optional<std::set<std::string>> storedPinnedHidden;
        std::optional<SectionOrder> storedOrder;
        std::vector<std::string> logs;
    };
    // A second arm snapshots what the first one armed, so rolling B back gives A's values, not the
    // committed ones, and A's own token no longer opens anything. A commit drops the snapshot,
    // unless an unfinished batch came before it: then the pins are stored but the order and the
    // snapshot stay as they were, and a later rollback also writes the old pins back to the store.
    // Finishing lowers the flag and records the sorted items, but keeps the snapshot. Cancelling
    // forgets the layout and the sorted items, yet leaves pins, section order and snapshot alone.
    const std::vector<Case> cases = {
        {"arm", {arm(kNewSpec)}, kNewValues, true, 1, 1, before, std::nullopt, std::nullopt, {}},
        {"arm, rollback with its token", {arm(kNewSpec), rollback(1)}, kCommittedValues, false, 1, std::nullopt,
         before, std::nullopt, std::nullopt, {kRolledBack}},
        {"a second rollback with the same token", {arm(kNewSpec), rollback(1), rollback(1)}, kCommittedValues, false,
         1, std::nullopt, before, std::nullopt, std::nullopt, {kRolledBack, kNotOwner}},
        {"arm A, arm B, rollback A", {arm(kNewSpec), arm(kNewerSpec), rollback(1)}, kNewerValues, true, 2, 2, before,
         std::nullopt, std::nullopt, {kNotOwner}},
        {"arm A, arm B, rollback B", {arm(kNewSpec), arm(kNewerSpec), rollback(2)}, kNewValues, false, 2,
         std::nullopt, before, std::nullopt, std::nullopt, {kRolledBack}},
        {"arm, commit, rollback", {arm(kNewSpec), commit, rollback(1)}, kNewValues, true, 1, std::nullopt, before,
         kNewSpec.pinnedHidden, kNewSpec.sectionOrder, {kNotOwner}},
        {"commit after an unfinished batch", {unfinishedBatch, arm(kNewSpec), commit}, kNewValues, true, 1, 1, before,
         kNewSpec.pinnedHidden, std::nullopt, {kOrderWithheld}},
        {"commit after an unfinished batch, then rollback", {unfinishedBatch, arm(kNewSpec), commit, rollback(1)},
         kCommittedValues, false, 1, std::nullopt, before, kCommittedValues.pinnedHidden, std::nullopt,
         {kOrderWithheld, kRolledBack}},
        {"finish", {arm(kNewSpec), finish}, kNewValues, false, 1, 1, seenIdentifiers, std::nullopt, std::nullopt, {}},
        {"finish, then rollback", {arm(kNewSpec), finish, rollback(1)}, kCommittedValues, false, 1, std::nullopt,
         seenIdentifiers, std::nullopt, std::nullopt, {kRolledBack}},
        {"commit and finish",
         {arm(kNewSpec),
          [&](Manager& m) { m.profileApplyState().commitAndFinishProfileApply(ApplySource::profile, seenItems); }},
         kNewValues, false, 1, std::nullopt, seenIdentifiers, kNewSpec.pinnedHidden, kNewSpec.sectionOrder, {}},
        {"the saved order's source touches nothing",
         {[](Manager& m) { m.profileApplyState().armProfileApplyState(ApplySource::savedOrder, kNewSpec); },
          [](Manager& m) { m.profileApplyState().commitProfileSectionOrder(ApplySource::savedOrder); },
          [&](Manager& m) { m.profileApplyState().commitAndFinishProfileApply(ApplySource::savedOrder, seenItems); },
          [&](Manager& m) { m.profileApplyState().finishProfileApply(ApplySource::savedOrder, seenItems); },
          [&](Manager& m) { m.profileApplyState().recordProfileSortedItems(ApplySource::savedOrder, seenItems); }},
         kCommittedValues, false, 0, std::nullopt, before, std::nullopt, std::nullopt, {}},
        {"re-arm", {[](Manager& m) { m.rearmActiveProfileLayout(kNewSpec); }},
         {kCommittedValues.pinnedHidden, kCommittedValues.pinnedAlwaysHidden, kCommittedValues.sectionOrder, kNewSpec,
          kNewValues.itemIdentifiers},
         false, 0, std::nullopt, before, std::nullopt, std::nullopt,
         {"DEBUG rearmActiveProfileLayout: refreshed cached profile spec after active-profile update (3 item "
          "identifiers)"}},
        {"cancel after arming", {arm(kNewSpec), [](Manager& m) { m.cancelProfileLayoutApply(); }},
         {kNewSpec.pinnedHidden, kNewSpec.pinnedAlwaysHidden, kNewSpec.sectionOrder, std::nullopt, {}}, false, 1, 1,
         {}, std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        arrangeCommittedProfile();
        // Has to be set before the calls run, as the rollbacks read it through their reference. It
        // is read anew for each case because the earlier ones have raised the token.
        tokenBefore = state.profileApplyToken();
        for (const auto& call : c.calls) call(manager);

        EXPECT_EQ(armedValuesOf(manager), c.values) << c.name;
        EXPECT_EQ(state.isApplyingProfileLayout(), c.applying) << c.name;
        EXPECT_EQ(state.profileApplyToken() - tokenBefore, c.token) << c.name;
        const auto& snapshot = state.priorProfileApplySnapshot();
        EXPECT_EQ(snapshot ? std::optional(snapshot->token - tokenBefore) : std::nullopt, c.snapshotToken) << c.name;
        EXPECT_EQ(state.profileSortedItemIdentifiers(), c.sorted) << c.name;
        EXPECT_EQ(storedPinnedHidden(), c.storedPinnedHidden) << c.name;
        EXPECT_EQ(storedOrder(), c.storedOrder) << c.name;
        // Compares the complete list, so an extra line fails the case just as an absent one does.
        EXPECT_EQ(logLines.sinceLastLook(), c.logs) << c.name;
    }
}

// Arms twice with a rollback between, so that the second snapshot is taken from values which a
// rollback put back. The rollback doesn't hand its token back: the first arm takes 1, the rollback
// leaves it at 1, and the second arm and its snapshot carry 2.
TEST_F(ProfileApplyStateTest, TheSnapshotHoldsWhatWasInForceUnderTheNewToken) {
    state.armProfileApplyState(ApplySource::profile, kNewSpec);
    state.rollbackAbortedProfileApply(state.profileApplyToken());
    const std::int64_t tokenBefore = state.profileApplyToken();
    state.armProfileApplyState(ApplySource::profile, kNewSpec);

    const auto& snapshot = state.priorProfileApplySnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->token, tokenBefore + 1);
    EXPECT_EQ((ArmedProfileValues{snapshot->pinnedHidden, snapshot->pinnedAlwaysHidden, snapshot->sectionOrder,
                                  snapshot->profileLayout, snapshot->profileItemIdentifiers}),
              kCommittedValues);
    EXPECT_EQ(storedOrder(), std::nullopt) << "arming writes nothing";
    EXPECT_EQ(storedPinnedHidden(), std::nullopt);
}

// The re-sort holds on to the generation it was given and compares it at its next check.
// Cancelling raises the generation by one and removes the active lease, so that comparison fails
// without the re-sort having to be told.
TEST_F(ProfileApplyStateTest, CancellingStopsAReSortInFlightAtItsNextCheck) {
    const auto lease = manager.acquireLayoutBatchLease(LayoutBatchKind::profileResort);
    ASSERT_TRUE(lease);
    const auto generation = manager.layoutBatches().generation();

    manager.cancelProfileLayoutApply();

    EXPECT_FALSE(manager.isLayoutBatchLeaseCurrent(lease->generation, lease->kind));
    EXPECT_EQ(manager.layoutBatches().generation(), generation + 1);
    EXPECT_FALSE(manager.layoutBatches().activeLease());
}

// The restoring flag and its start time describe the same period and have to agree at both ends; a
// start time left behind would still tell its observers of a restore that is over.
TEST_F(ProfileApplyStateTest, TheRestoringAndBulkFlagsAreClearedTogetherWithTheirTimeStamp) {
    state.beginRestoringItemOrder();
    state.beginBulkApply();
    EXPECT_TRUE(state.isRestoringItemOrder());
    EXPECT_TRUE(state.itemOrderRestoreStart().get());
    EXPECT_TRUE(state.isBulkApplyInProgress().get());

    state.endRestoringItemOrder();
    state.clearBulkApplyInProgress();

    EXPECT_FALSE(state.isRestoringItemOrder());
    EXPECT_FALSE(state.itemOrderRestoreStart().get());
    EXPECT_FALSE(state.isBulkApplyInProgress().get());
}

// The guard has to put back the value it found, not simply lower the flag. In the second round a
// batch is already under way when the guard is made, and clearing at the end of the scope would
// end that outer batch's flag too.
TEST_F(ProfileApplyStateTest, ARaisedBulkFlagGoesBackToWhatItWas) {
    for (const bool before : {false, true}) {
        if (before) state.beginBulkApply();
        {
            const ProfileApplyState::BulkApplyRaised raised(state);
            EXPECT_TRUE(state.isBulkApplyInProgress().get()) << before;
        }
        EXPECT_EQ(state.isBulkApplyInProgress().get(), before);
    }
}

// An arrival is an item that the profile places and that the last sort didn't include. Who owns
// the item matters as well as its title: WiFi and BentoBox-1 count under Control Center but not
// under another application, and a spacer counts when it is the application's own. Dividers,
// control items and items without a known source process don't arrive.
TEST_F(ProfileApplyStateTest, OnlyPresentResolvedItemsTheProfilePlacesAndNoneSortedArrive) {
    struct Case {
        std::string name;
        MenuBarItem item;
        bool arrives;
    };
    // Gives the item a known source process unless a case passes none, so an unresolved item
    // differs from its resolved twin in that one respect.
    const auto titled = [](MenuBarItemTag::Namespace space, std::string title,
                           std::optional<ProcessID> source = 42) {
        return itemWithTag({std::move(space), std::move(title), 7, 0}, source);
    };
    const auto other = MenuBarItemTag::Namespace::string("com.example.other");
    const std::vector<Case> cases = {
        {"Control Center's WiFi", titled(MenuBarItemTag::Namespace::controlCenter(), "WiFi"), true},
        {"Control Center's BentoBox", titled(MenuBarItemTag::Namespace::controlCenter(), "BentoBox-1"), true},
        {"another owner's WiFi", titled(other, "WiFi"), false},
        {"another owner's Clock", titled(other, "Clock"), false},
        {"another owner's BentoBox", titled(other, "BentoBox-1"), false},
        {"an ordinary item", titled(other, "Item"), true},
        {"an unresolved item", titled(other, "Item", std::nullopt), false},
        {"the application's own spacer", titled(MenuBarItemTag::Namespace::ownApp(), "Vell.Spacer.1"), true},
        {"an unresolved own spacer", titled(MenuBarItemTag::Namespace::ownApp(), "Vell.Spacer.1", std::nullopt),
         false},
        {"a foreign spacer", titled(other, "Other.Spacer.1"), false},
        {"the hidden divider", itemWithTag(MenuBarItemTag::hiddenControlItem(), 42), false},
        {"the visible control item", itemWithTag(MenuBarItemTag::visibleControlItem(), 42), false},
    };
    for (const Case& c : cases) {
        const std::string identifier = c.item.tag.tagIdentifier();
        const std::vector<MenuBarItem> items = {c.item};
        // Asks three times for the same item: placed and not yet sorted, placed but already
        // sorted, and not placed at all. The last two have to come back empty even for the items
        // that arrive in the first.
        const auto arrivals = state.profileResortArrivals(items, {identifier}, {});
        EXPECT_EQ(arrivals.contains(identifier), c.arrives) << c.name;
        EXPECT_THAT(state.profileResortArrivals(items, {identifier}, {identifier}), IsEmpty()) << c.name;
        EXPECT_THAT(state.profileResortArrivals(items, {"com.example.else:Else"}, {}), IsEmpty()) << c.name;
    }
}

// The active profile's layout is armed; re-sorts are scheduled against it in virtual time.
class ProfileResortScheduleTest : public ProfileApplyStateTest {
protected:
    // Moving the clock makes the delayed tasks due, and settling lets them run to their next wait
    // before the test looks.
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
    // Between the cases of a table: no lease, no task, no apply seen.
    void arrangeNoResort() {
        // Leases and task go first, and the settling lets the cancelled task wind up. Only then
        // are the profile, the log and the recorded applies reset, so nothing from the case before
        // can land in the next one.
        manager.layoutBatches().revokeLease(LayoutBatchKind::explicitProfile);
        manager.layoutBatches().revokeLease(LayoutBatchKind::profileResort);
        manager.profileResort().cancel();
        settle();
        arrangeCommittedProfile();
        layoutApplies.clear();
    }
    static constexpr const char* kReapplying = "INFO Profile re-sort: re-applying layout for late-arriving items";
};

// The second schedule starts the half second afresh. With calls at 0 and 300 ms, the apply is due
// at 800 ms and not at 500: at 799 ms nothing has run, and one more millisecond brings the single
// apply.
TEST_F(ProfileResortScheduleTest, TwoSchedulesWithinHalfASecondGiveOneAutomaticApplyUnderTheNewerLease) {
    manager.scheduleProfileResort();
    advance(std::chrono::milliseconds(300));
    manager.scheduleProfileResort();
    // This is the second schedule's lease. The first task, when cancelled, must not release it, or
    // the remaining task would find itself superseded.
    const auto lease = manager.layoutBatches().activeLease();
    ASSERT_TRUE(lease);
    advance(std::chrono::milliseconds(499));
    EXPECT_THAT(layoutApplies, IsEmpty());
    EXPECT_EQ(manager.layoutBatches().activeLease(), lease) << "the cancelled task released nothing";
    EXPECT_TRUE(manager.profileResort().isPending());

    advance(std::chrono::milliseconds(1));

    ASSERT_EQ(layoutApplies.size(), 1u);
    const auto& apply = layoutApplies.front();
    EXPECT_EQ(apply.layout, kCommittedSpec);
    EXPECT_EQ(apply.source, ApplySource::profile);
    EXPECT_TRUE(apply.isAutomatic);
    EXPECT_FALSE(apply.skipsStartupSettlingWait || apply.enforcesConcealedSectionOrder);
    EXPECT_THAT(logLines.sinceLastLook(), ::testing::Contains(kReapplying).Times(1));
    EXPECT_FALSE(manager.layoutBatches().activeLease());
    EXPECT_FALSE(manager.profileResort().isPending());
    EXPECT_EQ(manager.layoutBatches().generation(), lease->generation) << "releasing does not advance it";
    // The check handed to the apply stays tied to the lease it ran under. That lease has been
    // released by now, so asking again gives false, although the generation hasn't moved.
    ASSERT_TRUE(apply.isStillCurrent);
    EXPECT_FALSE(apply.isStillCurrent()) << "its continue-check is its lease";
}

// A superseded re-sort no longer owns the active lease and must leave it as it finds it. Releasing
// by habit would take the lease away from the explicit apply that replaced it.
TEST_F(ProfileResortScheduleTest, AReSortSupersededByANewerLeaseReleasesNothing) {
    struct Case {
        std::string name;
        std::function<void()> supersede;
        bool leaseLeft;
    };
    const std::vector<Case> cases = {
        {"an explicit profile apply's lease",
         [&] { static_cast<void>(manager.acquireLayoutBatchLease(LayoutBatchKind::explicitProfile)); }, true},
        {"the profile's deletion", [&] { manager.cancelProfileLayoutApply(); }, false},
    };
    for (const Case& c : cases) {
        arrangeNoResort();
        manager.scheduleProfileResort();
        advance(std::chrono::milliseconds(100));
        c.supersede();
        // Read after the superseding call, so the comparison below is with the new holder's lease,
        // or with none after the deletion. The second that follows carries the clock well past the
        // re-sort's due time.
        const auto lease = manager.layoutBatches().activeLease();
        advance(std::chrono::seconds(1));

        EXPECT_THAT(layoutApplies, IsEmpty()) << c.name;
        EXPECT_EQ(manager.layoutBatches().activeLease(), lease) << c.name;
        EXPECT_EQ(lease.has_value(), c.leaseLeft) << c.name;
        EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << c.name;
    }
}

// Each condition stops the re-sort quietly: no apply and no log line. The lease has to be gone all
// the same, since one left behind would make the manager look busy with a re-sort that isn't
// running.
TEST_F(ProfileResortScheduleTest, AReSortThatMayNotMoveRunsNoApplyAndReleasesItsLease) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"restoring the item order", [&] { state.beginRestoringItemOrder(); }},
        {"no profile layout", [&] { state.forgetProfileLayout(); }},
        {"settling", [&] { settlingStandIn = true; }},
    };
    for (const Case& c : cases) {
        arrangeNoResort();
        c.arrange();
        manager.scheduleProfileResort();
        advance(std::chrono::milliseconds(500));

        EXPECT_THAT(layoutApplies, IsEmpty()) << c.name;
        EXPECT_FALSE(manager.layoutBatches().activeLease()) << c.name;
        EXPECT_FALSE(manager.profileResort().isPending()) << c.name;
        EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << c.name;
        state.endRestoringItemOrder();
        settlingStandIn.reset();
    }
}

// Two bulk applies in a row that left a move unmade are enough to pause automatic moves, even with
// the breaker itself closed, as open=false in the line shows.
TEST_F(ProfileResortScheduleTest, APausedBreakerStopsTheReSortWithItsWarning) {
    manager.recordBulkApplyOutcome(1, true);
    manager.recordBulkApplyOutcome(1, true);
    manager.scheduleProfileResort();
    // Drained after scheduling, so the warning found below must come from the moment the half
    // second is over and not from the scheduling itself.
    logLines.sinceLastLook();
    advance(std::chrono::milliseconds(500));

    EXPECT_THAT(layoutApplies, IsEmpty());
    EXPECT_FALSE(manager.layoutBatches().activeLease());
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("ERROR Profile re-sort: skipping, automatic moves are paused (trips=0 open=false "
                            "openFor=0.0 seconds window=0 cooldown=60.0 seconds unfinishedBulkApplies=2)"));
}

// An explicit apply's lease outranks a re-sort's, so scheduling takes no lease and leaves no task
// waiting; the holder keeps the very lease it had.
TEST_F(ProfileResortScheduleTest, NoScheduleUnderAHigherLease) {
    const auto lease = manager.acquireLayoutBatchLease(LayoutBatchKind::explicitProfile);
    manager.scheduleProfileResort();
    advance(std::chrono::seconds(1));

    EXPECT_FALSE(manager.profileResort().isPending());
    EXPECT_EQ(manager.layoutBatches().activeLease(), lease);
    EXPECT_THAT(layoutApplies, IsEmpty());
}

// Settling periods over a cache the test sets: without dividers no pass publishes.
class ProfileApplySettlingTest : public ProfileResortScheduleTest {
protected:
    ProfileApplySettlingTest() { showOwnIconOnly(); }
};

TEST_F(ProfileApplySettlingTest, TheWaitLastsAsLongAsThePeriodAndLogsEachRound) {
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    logLines.sinceLastLook();
    bool ended = false;
    // Takes the manager and the flag as parameters and captures nothing: a coroutine's parameters
    // live in its own frame, whereas captures would depend on the lambda object still existing
    // when it resumes.
    const auto waiting = [](MenuBarItemManager& m, bool& done) -> Task<void> {
        co_await m.waitForStartupSettling();
        done = true;
    };
    TaskHandle<void> task = startTask(loop, waiting(manager, ended));
    advance(std::chrono::seconds(30));
    EXPECT_FALSE(ended);
    EXPECT_THAT(logLines.sinceLastLook(), ::testing::Contains("DEBUG applyProfileLayout: waiting for startup settling to end"));

    // Ends the period at 30 of its 60 seconds. The waiting task has to return right away, which
    // shows that it follows the period and not a timer of its own.
    manager.cancelStartupSettling("spacingRelaunch:noOp");
    settle();

    EXPECT_TRUE(ended);
}

// A caller's answer can go out of date during a long settling period, so the apply has to ask
// after the wait and not before it. The first apply shows that order, the second what a refusal
// leaves behind.
TEST_F(ProfileApplySettlingTest, TheApplyAsksItsCheckOnlyOnceTheSettlingPeriodEnds) {
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    int checks = 0;
    bool current = true;
    const auto check = [&] {
        ++checks;
        return current;
    };
    // The first false marks the apply as explicit, and the second makes it wait for the settling
    // period, which the second apply below skips.
    TaskHandle<void> first = startTask(loop, manager.applyProfileLayout(kNewSpec, ApplySource::profile, false, false,
                                                                        false, check));
    advance(std::chrono::seconds(1));
    EXPECT_EQ(checks, 0) << "the check waits for the settling period";

    manager.cancelStartupSettling("spacingRelaunch:noOp");
    settle();
    // Asks for more than zero and not for exactly one, since an apply may put the question again
    // at later stages of its run.
    ASSERT_GT(checks, 0);
    EXPECT_EQ(state.profileApplyToken(), 1);

    current = false;
    const int checksBefore = checks;
    TaskHandle<void> second =
        startTask(loop, manager.applyProfileLayout(kNewerSpec, ApplySource::profile, false, true, false, check));
    settle();
    // One question is enough to end the refused apply. It stops before arming, so the token stays
    // at 1 and the newer layout doesn't become the active one.
    EXPECT_EQ(checks, checksBefore + 1);
    EXPECT_NE(state.activeProfileLayout(), kNewerSpec) << "a refused check arms nothing";
    EXPECT_EQ(state.profileApplyToken(), 1);
}

// A run armed with the new layout, part way through its batch of moves.
class ProfileApplyBatchTest : public ProfileApplyStateTest {
protected:
    // The run has to carry the token of this very arm, because a later rollback compares it with
    // the snapshot's. With another number the rollback would be refused and the new values would
    // stay.
    ProfileApplyBatchTest() {
        state.armProfileApplyState(ApplySource::profile, kNewSpec);
        run.runToken = state.profileApplyToken();
        run.items = seenItems;
        time.advance(std::chrono::seconds(1));  // the person's last input lies well back
        logLines.sinceLastLook();
    }
    // The person scrolls: physical pointer input.
    void scroll() {
        // Running until idle delivers the event, so that the next check already sees it as recent
        // input.
        world.scroll(0, 1);
        time.runUntilIdle();
    }

    ApplyRunState run{.layout = kNewSpec, .isAutomatic = true};
    ProfileLayoutApply& apply = manager.profileLayoutApply();
};

// Walks through the questions between two moves. Before the first move the caller decides; after a
// move the manager's last-move time must still equal the one the run noted; and an automatic run
// also needs the input to be quiet. The flag for resumed input is raised for the last reason
// alone, because the handling of the interruption depends on it.
TEST_F(ProfileApplyBatchTest, TheNextMoveWaitsForTheBatchsOwnTimeStampTheCallerAndQuietInput) {
    bool current = true;
    run.isStillCurrent = [&] { return current; };
    EXPECT_TRUE(apply.shouldContinueAutomaticBatch(run)) << "before the first move";
    current = false;
    EXPECT_FALSE(apply.shouldContinueAutomaticBatch(run)) << "the caller no longer wants it";
    EXPECT_FALSE(run.inputResumed);

    manager.moves().setLastMoveForTesting(ContinuousClock::now());
    // Notes the manager's last-move time in the run. The next check passes although the caller's
    // answer is still no, as from here on the time stamp decides.
    apply.markBatchMoveFinished(run);
    EXPECT_TRUE(apply.shouldContinueAutomaticBatch(run)) << "after its own move the caller is not asked";
    // One millisecond's difference is enough: a time the run didn't note means that a move from
    // elsewhere came between.
    manager.moves().setLastMoveForTesting(ContinuousClock::now() + std::chrono::milliseconds(1));
    EXPECT_FALSE(apply.shouldContinueAutomaticBatch(run)) << "another move ran meanwhile";
    EXPECT_FALSE(run.inputResumed);

    // Accepts the later time as the run's own, which leaves the scroll as the one thing that can
    // stop the batch.
    apply.markBatchMoveFinished(run);
    scroll();
    run.isAutomatic = false;
    EXPECT_TRUE(apply.shouldContinueAutomaticBatch(run)) << "input stops no explicit run";
    run.isAutomatic = true;
    EXPECT_FALSE(apply.shouldContinueAutomaticBatch(run));
    EXPECT_TRUE(run.inputResumed);
    time.advance(std::chrono::milliseconds(51));
    EXPECT_TRUE(apply.shouldContinueAutomaticBatch(run)) << "once input rested past the threshold";
}

// Resumed input merely puts the automatic work off, so the committed values return and the sorted
// items stay as before. A move by the user is different: the new values stay armed, the items seen
// count as sorted, and nothing is committed, so that the user's arrangement isn't undone.
TEST_F(ProfileApplyBatchTest, AnInterruptedBatchRollsBackOnlyForResumedInput) {
    run.inputResumed = true;
    apply.handleBatchInterruption(run);
    EXPECT_EQ(armedValuesOf(manager), kCommittedValues);
    EXPECT_EQ(state.profileSortedItemIdentifiers(), std::set<std::string>{"com.example.before:B"});
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("INFO applyProfileLayout: physical input resumed between moves; deferring the automatic "
                            "remainder",
                            kRolledBack));

    // The rollback above used up the snapshot, so the second half arms again and gives the run the
    // new token.
    state.armProfileApplyState(ApplySource::profile, kNewSpec);
    run.runToken = state.profileApplyToken();
    run.inputResumed = false;
    apply.handleBatchInterruption(run);
    EXPECT_EQ(armedValuesOf(manager), kNewValues) << "neither committed nor rolled back";
    EXPECT_FALSE(state.isApplyingProfileLayout());
    EXPECT_EQ(state.profileSortedItemIdentifiers(), (std::set<std::string>{"com.example.x:X", "com.example.z:Z"}));
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("INFO applyProfileLayout: user move superseded the automatic plan; leaving the user's "
                            "arrangement authoritative"));
}

// The move at hand counts as not made on top of the one already counted, hence 1 becomes 2, and
// the batch is noted as unfinished. The new values stay armed while the stored order remains
// empty: what the bar really looks like no longer matches the plan.
TEST_F(ProfileApplyBatchTest, AbandoningCountsTheMoveNotMadeAndFinishesWithoutCommitting) {
    run.unenactedMoves = 1;
    apply.abandonRemainingApply(run, "control items degraded before moving H_ctrl");

    EXPECT_EQ(run.unenactedMoves, 2);
    EXPECT_TRUE(manager.layoutBatches().unfinishedMoveBatchObservedAt());
    EXPECT_FALSE(state.isApplyingProfileLayout());
    EXPECT_EQ(armedValuesOf(manager), kNewValues);
    EXPECT_EQ(storedOrder(), std::nullopt);
    const auto lines = logLines.sinceLastLook();
    // Guards the access below, as front() on an empty vector is undefined. Just the first line is
    // compared, which leaves room for others about the unfinished batch.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              "ERROR applyProfileLayout: control items degraded before moving H_ctrl; abandoning the remaining apply");
}

// The warp to (600, 500) stands for what a move does to the pointer and isn't the person's input,
// so the first restore goes back to (120, 12) without a log line.
TEST_F(ProfileApplyBatchTest, ThePointerGoesBackOncePerRunUnlessThePersonMovedIt) {
    Cursor& cursor = platform.cursor();
    run.batchStart = ContinuousClock::now();
    run.savedPointerLocation = Point{120, 12};
    cursor.warp({600, 500});
    time.advance(std::chrono::milliseconds(200));

    apply.restorePointerAfterBatch(run);
    time.runUntilIdle();
    EXPECT_EQ(cursor.location(), (Point{120, 12}));
    EXPECT_TRUE(run.pointerRestored);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());

    // Clears the mark so that the same run can be restored afresh. The new batch start puts the
    // scroll that follows inside the batch.
    run.pointerRestored = false;
    run.batchStart = ContinuousClock::now();
    cursor.warp({600, 500});
    // A scroll doesn't shift the pointer, yet as physical input it is enough to keep the pointer
    // at (600, 500).
    scroll();
    apply.restorePointerAfterBatch(run);
    // The second call must find the run already dealt with, even though the first one left the
    // pointer alone; otherwise the line below would appear twice.
    apply.restorePointerAfterBatch(run);
    time.runUntilIdle();
    EXPECT_EQ(cursor.location(), (Point{600, 500}));
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Profile layout: preserving physical pointer movement made during the batch"));
}

}  // namespace
}  // namespace vell::test
