/*
 * Exercises how a profile layout notices items that no longer lie where it puts them, and how it
 * is then applied again. First comes the rule that turns an item's bounds into a section. The next
 * tests use it on a pass's items: a relaunched item in the wrong section leaves the set of sorted
 * identifiers. The arrival check compares that same set with the profile's items and schedules a
 * re-sort for those missing from it. The last tests cover the re-sort itself, which holds a layout
 * lease while it waits and applies the profile when the wait ends, unless it is cancelled,
 * replaced or destroyed first.
 */
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Takes the left and right edges, not an origin and a width, so neighbours can be written with a
// shared edge: frame(300, 310) is 10 wide and touches frame(310, 500).
Rect frame(double minX, double maxX) { return Rect{{minX, 0}, {maxX - minX, 24}}; }

// The window ID is part of the tag but not of its identifier, so item("A", 1, …) and item("A", 11,
// …) are the same item to the sorted set, under two windows. Passing std::nullopt as the source
// process makes the item an unresolved one.
MenuBarItem item(std::string_view name, WindowID window, Rect bounds, std::optional<ProcessID> sourcePID = 42) {
    return itemWithTag({MenuBarItemTag::Namespace::string("com.example." + std::string(name)), std::string(name),
                        window, 0},
                       sourcePID, bounds);
}

// The window ID is set on a copy, since the tags passed in are shared constants.
MenuBarItem divider(const MenuBarItemTag& tag, WindowID window, Rect bounds,
                    std::optional<ProcessID> sourcePID = 42) {
    MenuBarItemTag windowed = tag;
    windowed.windowID = window;
    return itemWithTag(windowed, sourcePID, bounds);
}

// Must stay in step with the tag that item() builds, namespace then title: identifier("A") is
// "com.example.A:A". The profile lists and the expected sets match items through this string
// alone.
std::string identifier(std::string_view name) {
    return "com.example." + std::string(name) + ":" + std::string(name);
}

// The bar of these tests, left to right: always-hidden section, its divider at 300–310, hidden section, the hidden
// divider at 500–510, visible section.
constexpr double kHiddenMinX = 500;
constexpr double kHiddenMaxX = 510;
const Rect kAlwaysHiddenDivider = frame(300, 310);

// Touching a divider's edge still counts as lying beside it, so both comparisons include equality:
// 310–500 fits exactly between the dividers and is hidden, while 495–515 overlaps the divider at
// 500–510 and has no section.
TEST(SectionKeyTest, AnItemLiesWhollyInOneSectionOrInNone) {
    struct Case {
        std::string name;
        Rect bounds;
        std::optional<Rect> alwaysHidden;
        std::optional<MenuBarSectionName> section;
    };
    // Without an always-hidden divider there is no left limit to the hidden section, so 100–120 is
    // hidden here, though it would be always-hidden with the divider at 300–310.
    const std::vector<Case> cases = {
        {"right of the hidden divider, touching it", frame(510, 530), kAlwaysHiddenDivider,
         MenuBarSectionName::visible},
        {"between the dividers, touching both", frame(310, 500), kAlwaysHiddenDivider, MenuBarSectionName::hidden},
        {"left of the always-hidden divider, touching it", frame(280, 300), kAlwaysHiddenDivider,
         MenuBarSectionName::alwaysHidden},
        {"across the hidden divider", frame(495, 515), kAlwaysHiddenDivider, std::nullopt},
        {"across the always-hidden divider", frame(295, 315), kAlwaysHiddenDivider, std::nullopt},
        {"far left without an always-hidden divider", frame(100, 120), std::nullopt, MenuBarSectionName::hidden},
        {"across the hidden divider without an always-hidden one", frame(495, 515), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileApplyState::sectionKey(item("a", 1, c.bounds), kHiddenMinX, kHiddenMaxX, c.alwaysHidden),
                  c.section)
            << c.name;
    }
}

// An item manager that has published before, with the active profile placing the items A, B, D, E and F, and
// A, B, D, E and G sorted.
class RelaunchedProfileItemTest : public MenuBarItemManagerTest {
protected:
    // Only windows 5 and 90 were there in the previous pass, so E and the hidden divider are known
    // and every other window in the pass counts as fresh.
    RelaunchedProfileItemTest() {
        arrangeProfile();
        pass.previousItemWindowIDs = {5, 90};
        pass.controlItems = ControlItemPair{
            .hidden = divider(MenuBarItemTag::hiddenControlItem(), 90, frame(kHiddenMinX, kHiddenMaxX)),
            .alwaysHidden = divider(MenuBarItemTag::alwaysHiddenControlItem(), 91, kAlwaysHiddenDivider),
        };
        pass.items = {
            item("A", 1, frame(200, 220)),  // fresh, listed under hidden, lies in always-hidden
            item("B", 2, frame(505, 525)),  // fresh, across the hidden divider
            item("C", 3, frame(400, 420)),  // fresh, not the profile's, nor sorted
            item("D", 4, frame(400, 420)),  // fresh, where the profile puts it
            item("E", 5, frame(600, 620)),  // out of place, but under the window it had
            item("G", 6, frame(200, 220)),  // sorted, but not the profile's
            *pass.controlItems->alwaysHidden,
        };
    }
    // Also called between cases to put back the layout and the sorted set that a case changed. It
    // empties the log last, so that a test sees only the lines of the check it runs.
    void arrangeProfile() {
        manager->rearmActiveProfileLayout(ProfileLayoutSpec{
            .itemOrder = {{"hidden", {identifier("A"), identifier("D"), identifier("E")}},
                          {"visible", {identifier("B"), identifier("F")}}}});
        state.recordProfileSortedItems(ApplySource::profile, sortedItems);
        logLines.sinceLastLook();
    }

    // These members are initialised before the constructor's body runs, so arrangeProfile() can
    // already use them there although they are declared below it.
    ProfileApplyState& state = manager->profileApplyState();
    // The windows 11 to 17 differ from those in the pass on purpose: what is recorded as sorted is
    // the identifier, and it has to match across a change of window.
    const std::vector<MenuBarItem> sortedItems = {item("A", 11, frame(0, 10)), item("B", 12, frame(0, 10)),
                                                  item("D", 14, frame(0, 10)), item("E", 15, frame(0, 10)),
                                                  item("G", 17, frame(0, 10))};
    const std::set<std::string> sortedIdentifiers = {identifier("A"), identifier("B"), identifier("D"),
                                                     identifier("E"), identifier("G")};
    CachePassState pass;
};

// An item is taken out only if it is sorted, listed by the profile, under a fresh window and not
// in its listed section. A (200–220) is always-hidden but listed as hidden, and B (505–525)
// straddles the divider and so has no section, which counts as wrong too. D is in place, E has its
// old window and G is in no list, so these three stay.
TEST_F(RelaunchedProfileItemTest, FreshSortedProfileItemsOutOfPlaceAreNoLongerSorted) {
    ASSERT_EQ(state.profileSortedItemIdentifiers(), sortedIdentifiers);

    state.markRelaunchedProfileItemsUnsorted(pass.items, pass.previousItemWindowIDs, *pass.controlItems);

    EXPECT_EQ(state.profileSortedItemIdentifiers(),
              (std::set<std::string>{identifier("D"), identifier("E"), identifier("G")}));
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("INFO Profile re-sort: detected 2 relaunched profile item(s) with fresh windowID at wrong "
                            "section: [\"com.example.A:A\", \"com.example.B:B\"]"));
}

// Each case takes away one thing the check needs while A and B are still misplaced, so a missing
// guard would show as their removal from the set.
TEST_F(RelaunchedProfileItemTest, TheCheckNeedsALayoutProfileItemsAndAPreviousPass) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"no profile layout",
         [&] {
             // The sorted items are recorded again after the layout is forgotten, so that the set
             // is full when the check runs, whatever forgetting does to it.
             state.forgetProfileLayout();
             state.recordProfileSortedItems(ApplySource::profile, sortedItems);
         }},
        {"no profile items", [&] { manager->rearmActiveProfileLayout(ProfileLayoutSpec{}); }},
        {"no previous pass", [&] { pass.previousItemWindowIDs.clear(); }},
    };
    for (const Case& c : cases) {
        // A copy, because the last case clears the original.
        const auto previous = pass.previousItemWindowIDs;
        c.arrange();
        logLines.sinceLastLook();

        state.markRelaunchedProfileItemsUnsorted(pass.items, pass.previousItemWindowIDs, *pass.controlItems);

        EXPECT_EQ(state.profileSortedItemIdentifiers(), sortedIdentifiers) << c.name;
        EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << c.name;
        arrangeProfile();
        pass.previousItemWindowIDs = previous;
    }
}

// C is fresh and lies in the always-hidden section, but the profile does not list it; D is fresh
// and listed, but lies in the hidden section as it should.
TEST_F(RelaunchedProfileItemTest, NothingOutOfPlaceAmongTheSortedChangesNothing) {
    pass.items = {item("C", 3, frame(200, 220)), item("D", 4, frame(400, 420))};

    state.markRelaunchedProfileItemsUnsorted(pass.items, pass.previousItemWindowIDs, *pass.controlItems);

    EXPECT_EQ(state.profileSortedItemIdentifiers(), sortedIdentifiers);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

// The active profile places A, B and C; none of them is sorted yet.
class ProfileArrivalsTest : public MenuBarItemManagerTest {
protected:
    ProfileArrivalsTest() {
        manager->rearmActiveProfileLayout(
            ProfileLayoutSpec{.itemOrder = {{"hidden", {identifier("A"), identifier("B"), identifier("C")}}}});
        logLines.sinceLastLook();
    }
    // A re-sort a test scheduled ends, cancelled in its wait, before the manager goes.
    ~ProfileArrivalsTest() override {
        manager->profileResort().cancel();
        time.runUntilIdle();
    }

    ProfileApplyState& state = manager->profileApplyState();
    // B and A arrive; C, X and the own spacer have no source process; a divider without one is not counted.
    const std::vector<MenuBarItem> items = {
        item("B", 2, frame(0, 10)),
        item("A", 1, frame(0, 10)),
        item("C", 3, frame(0, 10), std::nullopt),
        item("X", 4, frame(0, 10), std::nullopt),
        divider(MenuBarItemTag::hiddenControlItem(), 90, frame(0, 10), std::nullopt),
        itemWithTag({MenuBarItemTag::Namespace::ownApp(), "Vell.Spacer.1", 7, 0}, std::nullopt),
    };
};

// Recording replaces the sorted set instead of adding to it: with B recorded only A arrives, and
// after an empty recording both do.
TEST_F(ProfileArrivalsTest, ResolvedUnsortedProfileItemsArriveAndTheUnresolvedAreCounted) {
    state.recordProfileSortedItems(ApplySource::profile, std::vector{item("B", 2, frame(0, 10))});
    EXPECT_EQ(
        state.profileResortArrivals(items, state.activeProfileItemIdentifiers(), state.profileSortedItemIdentifiers()),
        std::set<std::string>{identifier("A")});
    state.recordProfileSortedItems(ApplySource::profile, {});

    state.detectProfileResortArrivals(items);

    // The three ignored are C, X and the spacer: X counts although the profile does not list it.
    // The arrivals are named in the order of their identifiers, although B stands before A in the
    // items.
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Profile re-sort: ignoring 3 item(s) with an unresolved sourcePID when detecting "
                            "arrivals",
                            "INFO Profile re-sort: detected 2 late-arriving profile item(s): [\"com.example.A:A\", "
                            "\"com.example.B:B\"]"));
    EXPECT_TRUE(manager->profileResort().isPending());
}

// The spacer has a source process here, unlike the one in the fixture, and then arrives like any
// other listed item.
TEST_F(ProfileArrivalsTest, OwnSpacersArriveOnceResolved) {
    const MenuBarItem spacer = itemWithTag({MenuBarItemTag::Namespace::ownApp(), "Vell.Spacer.2", 8, 0});
    EXPECT_EQ(state.profileResortArrivals(std::vector{spacer}, {spacer.tag.tagIdentifier()}, {}),
              std::set<std::string>{spacer.tag.tagIdentifier()});
}

// The check has to return before it even counts unresolved items, since the same items would
// otherwise produce the DEBUG line about them.
TEST_F(ProfileArrivalsTest, NothingIsLookedAtWhileAReSortIsPendingOrAProfileIsBeingApplied) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"a pending re-sort", [&] { manager->scheduleProfileResort(); }},
        {"a profile apply", [&] { state.armProfileApplyState(ApplySource::profile, *state.activeProfileLayout()); }},
        {"every item sorted", [&] { state.recordProfileSortedItems(ApplySource::profile, items); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        const bool pending = manager->profileResort().isPending();
        // In the first case a re-sort is pending before and after, so isPending() could not reveal
        // that it was replaced. The lease generation would, because scheduling takes a new lease.
        const std::uint64_t leases = manager->layoutBatches().generation();

        state.detectProfileResortArrivals(items);

        EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << c.name;
        EXPECT_EQ(manager->layoutBatches().generation(), leases) << c.name << ": no re-sort scheduled";
        EXPECT_EQ(manager->profileResort().isPending(), pending) << c.name;
        // Both endings run after each case, so neither a pending re-sort nor an armed apply
        // reaches the next one.
        manager->profileResort().cancel();
        state.finishProfileApply(ApplySource::profile, {});
    }
}

TEST_F(ProfileArrivalsTest, AReSortReplacesThePendingOneAppliesTheProfileAndThenIsNoLongerPending) {
    manager->scheduleProfileResort();
    time.advance(std::chrono::milliseconds(400));
    // Read just before the replacement, so only applies from here on count. The first re-sort has
    // had 900 ms by the end and the second 500 ms; had both survived, the token would have risen
    // by 2.
    const std::int64_t applies = state.profileApplyToken();

    manager->scheduleProfileResort();
    EXPECT_TRUE(manager->profileResort().isPending());
    time.advance(std::chrono::milliseconds(500));
    time.runUntilIdle();

    EXPECT_EQ(state.profileApplyToken(), applies + 1) << "the replaced re-sort applied nothing";
    EXPECT_FALSE(manager->profileResort().isPending());
}

// A re-sort over layout batches of its own, with an active profile and nothing in its way; its applies are counted.
class ProfileResortTest : public MenuBarItemManagerTest {
protected:
    // The coroutine keeps the reference, not a copy, so the counter must outlive the task; it is a
    // member of the fixture for that reason.
    static Task<void> countApply(int& applies) {
        ++applies;
        co_return;
    }

    int applies = 0;
    MoveCircuitBreaker breaker{DiagLog("MenuBarItemManager")};
    // The callback looks up resort when it is called, so a test must have made one before it does
    // anything that cancels the re-sort through the batches.
    LayoutBatches batches{{
        .circuitBreaker = breaker,
        .log = DiagLog("MenuBarItemManager"),
        .cancelProfileResort = [this] { resort->cancel(); },
    }};
    // Declared after the batches and the breaker, so it is destroyed before them.
    std::unique_ptr<ProfileResort> resort;
    std::unique_ptr<ProfileResort> makeResort() {
        return std::make_unique<ProfileResort>(ProfileResort::Dependencies{
            .batches = batches,
            .log = DiagLog("MenuBarItemManager"),
            .activeProfileLayout = [] { return std::optional(ProfileLayoutSpec{}); },
            .isInStartupSettling = [] { return false; },
            .isRestoringItemOrder = [] { return false; },
            .reapply = [this](ProfileLayoutSpec, std::function<bool()>) { return countApply(applies); },
        });
    }
};

// The wait is still running when the re-sort is destroyed. When its time comes it must neither
// apply the profile nor touch the lease, which therefore stays as it was.
TEST_F(ProfileResortTest, AReSortInFlightWhenItsOwnerGoesTouchesNothing) {
    resort = makeResort();
    resort->schedule();
    // auto makes a copy here, so the comparison below is with the lease as it was before the
    // reset.
    const auto lease = batches.activeLease();

    resort.reset();
    time.advance(std::chrono::seconds(1));
    time.runUntilIdle();

    EXPECT_EQ(applies, 0);
    EXPECT_EQ(batches.activeLease(), lease) << "nothing came back to release it";
}

// In the second case an explicit apply takes over the lease after the re-sort was scheduled.
// Cancelling the re-sort must leave that lease alone, or it would end a batch that belongs to
// someone else.
TEST_F(ProfileResortTest, CancellingReleasesTheLeaseOnlyWhileItIsTheResortsOwn) {
    struct Case {
        std::string name;
        std::function<void()> between;
        std::optional<LayoutBatchKind> leaseLeft;
    };
    const std::vector<Case> cases = {
        {"its own lease", [] {}, std::nullopt},
        {"an explicit apply's lease", [&] { static_cast<void>(batches.acquireLease(LayoutBatchKind::explicitProfile)); },
         LayoutBatchKind::explicitProfile},
    };
    for (const Case& c : cases) {
        resort = makeResort();
        // Clears an explicit lease that an earlier case may have left, so the cases do not depend
        // on their order.
        batches.revokeLease(LayoutBatchKind::explicitProfile);
        resort->schedule();
        c.between();

        resort->cancel();
        // Lets the wait's time pass, so that a re-sort which survived its cancellation would show
        // up in the count.
        time.advance(std::chrono::seconds(1));
        time.runUntilIdle();

        EXPECT_FALSE(resort->isPending()) << c.name;
        EXPECT_EQ(applies, 0) << c.name;
        const auto& active = batches.activeLease();
        EXPECT_EQ(active ? std::optional(active->kind) : std::nullopt, c.leaseLeft) << c.name;
    }
}

}  // namespace
}  // namespace vell::test
