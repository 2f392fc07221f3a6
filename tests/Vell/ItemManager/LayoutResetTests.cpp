/*
 * Runs layout resets against a simulated Mac on virtual time and checks what each one moves,
 * forgets and reports. The first fixture seeds remembered state, starts a reset as a task,
 * advances the clock until it ends and hands back either a failure count or the error thrown. The
 * tests then compare the bar's order, the stored defaults, the caches and the log lines, after
 * success as well as refusal. The second fixture runs no reset: it gives hand-placed items to the
 * static functions that choose which items to move and where to.
 */
#include "Simulator/Protocol/Fault.h"
#include "Vell/Foundation/DisplayCache.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/Layout/LayoutReset.h"
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/Items/StaleIdentifierLedger.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/ItemManager/ThreeItemsOnBarFixture.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Seeded as known and saved although no such item is on the bar. Items that are present are
// learned again during a reset, so only an absent one can show whether the old memory survived.
const std::string kGoneItem = "com.example.gone:Item";
// Looked up at the moment the section is switched: the note must be there at both the off and the
// on change, and gone when the reset has ended.
constexpr std::string_view kSwitchPendingKey = "MenuBarItemManager.alwaysHiddenSectionSwitchPending";

// The three items beside the application's own, alone on the bar; a test may give it a remembered layout to forget.
class LayoutResetTest : public ThreeItemsOnBarTest {
protected:
    // Settles after the quitting and then drops the log lines gathered so far, so that a test's
    // first look at the log shows what the test itself caused.
    LayoutResetTest() {
        // The scenario's other applications only lengthen every pass.
        std::vector<sim::Pid> others;
        // The pids are collected first, because quitting a process inside this loop could change
        // the list being walked.
        for (const sim::Process& process : world.processes()) {
            if (process.pid != vellPid() && process.pid != owner) others.push_back(process.pid);
        }
        for (const sim::Pid pid : others) world.quit(pid);
        settle();
        logLines.sinceLastLook();
    }

    // Most values are set in memory and then saved, because the tests look at both sides: a reset
    // that cleared only the live value, or only the stored key, would be caught.
    void rememberALayout() {
        manager.layoutStore().knownItemIdentifiers().set({kGoneItem});
        manager.layoutStore().saveKnownItemIdentifiers();
        manager.layoutStore().pinnedHiddenBundleIDs().set({"com.example.app"});
        manager.layoutStore().savePinnedBundleIDs();
        manager.layoutStore().savedSectionOrder().set({{"hidden", {kGoneItem}}});
        manager.layoutStore().saveSavedSectionOrder();
        manager.layoutStore().newItemsPlacement().set({.sectionKey = "visible"});
        manager.layoutStore().saveNewItemsPlacement();
        manager.layoutReset().staleIdentifierLedger().setMissCounts({{"com.example.app:gone", 3}});
        manager.layoutReset().staleIdentifierLedger().persist();
        // 250 differs from the 0 expected for this icon after a completed reset, so that check
        // cannot pass on a value left alone.
        platform.statusItemDefaults().setNumber("Preferred Position", "Vell.ControlItem.Visible", 250.0);
        auto& displays = ScreenGeometry::DisplayCache::shared();
        // The display cache is shared by the whole process, so its map is changed under its own
        // lock.
        const std::lock_guard lock(displays.lock);
        displays.menuBarHeights[builtIn] = 24;
    }
    // Runs a reset to its end in virtual time: its failures, or what it threw.
    std::variant<int, LayoutResetError> reset(LayoutResetTarget target) {
        // The reset's waits end only as virtual time is advanced, so starting the task is not
        // enough. The check on isFinished makes a reset that is still waiting after the allowed 60
        // s fail the test.
        auto handle = startTask(loop, manager.resetLayout(target));
        advanceAwaitingItemService(time, loop, reader.itemService(), 60s, [&] { return handle.isFinished(); });
        settle();
        EXPECT_TRUE(handle.isFinished());
        // Only a LayoutResetError becomes a value for the caller to inspect. Another exception
        // passes through and fails the test.
        try {
            return handle.result();
        } catch (const LayoutResetError& error) {
            return error;
        }
    }
    // The bar's items by name, and where each stands against the hidden divider.
    std::vector<std::string> leftOfHiddenDivider() const {
        // The order is kept in a local so that both iterators belong to the same list. With no
        // divider on the bar, find returns the end and every name counts as left of it.
        const auto bar = order();
        const auto divider = std::ranges::find(bar, "Vell.ControlItem.Hidden");
        return {bar.begin(), divider};
    }
    // The divider itself is left out: a bar of a, the divider and b gives just b. The comparison
    // with the end has to come first, because stepping one past the end iterator is undefined.
    std::vector<std::string> rightOfHiddenDivider() const {
        const auto bar = order();
        const auto divider = std::ranges::find(bar, "Vell.ControlItem.Hidden");
        return divider == bar.end() ? std::vector<std::string>{} : std::vector<std::string>{divider + 1, bar.end()};
    }
    // Takes the always-hidden divider off the bar, as when the system drops its window.
    void removeAlwaysHiddenDivider() {
        // The divider must still have its window when this is called, since its status item is
        // looked up by that window's number.
        world.removeStatusItem(world.statusItemWithWindow(dividerWindow(MenuBarSectionName::alwaysHidden))->id);
        settle();
    }
    // The next reading of the bar lists no window, and the hidden divider's own window cannot be read either.
    void loseTheHiddenDividerOnce() {
        // Both faults are needed, as the divider could otherwise still be found by the other way
        // of reading. Each is armed once, so a later attempt gets a proper reading, which is what
        // the recovery test relies on.
        world.faults().arm({.call = "windowServer.processMenuBarWindowList", .kind = sim::FaultKind::missingValue});
        world.faults().arm({.call = "windowServer.windowDescriptions", .kind = sim::FaultKind::missingValue});
    }
    // Asks whether the key exists, whatever its value. The pinned bundle list is therefore
    // compared by value instead: a reset keeps its key and stores an empty array there.
    bool stored(std::string_view key) const { return defaults.value(key).has_value(); }
    // Every identifier the stored known list and saved order hold.
    std::set<std::string> storedIdentifiers() const {
        // An absent key adds nothing, and neither does a value of the wrong shape. An empty result
        // therefore means that no identifier could be read, not that both keys are gone.
        std::set<std::string> identifiers;
        if (const auto known = defaults.value("MenuBarItemManager.knownItemIdentifiers")) {
            const auto list = LayoutStoreValues::stringArray(*known);
            if (list) identifiers.insert(list->begin(), list->end());
        }
        if (const auto saved = defaults.value("MenuBarItemManager.savedSectionOrder")) {
            // value_or returns a dictionary of its own, which the range-for keeps alive for the
            // whole loop.
            for (const auto& [section, list] : LayoutStoreValues::dictionaryOfStringArrays(*saved).value_or(SectionOrder{})) {
                identifiers.insert(list.begin(), list.end());
            }
        }
        return identifiers;
    }
    // Used after failed resets as well as successful ones. The flag has to be cleared on each way
    // out, or the next reset would be refused as already in progress.
    void expectResetEnded() {
        EXPECT_FALSE(manager.isLayoutResetUnderWay());
        expectNothingHeld();
    }

    // A picture and a failure record in the image cache, which a reset forgets.
    void fillImageCache() {
        MenuBarItemImageCache& images = managers->imageCache();
        // The picture and the failure record share one tag, and imageCacheIsEmpty asks for both to
        // be gone, so clearing just one of the two is not enough.
        const MenuBarItem item = itemWithTag({MenuBarItemTag::Namespace::string("com.example.pictured"), "Item", 7, 0});
        images.images.set({{item.tag, CapturedImage{solidImage(2, 2, {}), 2}}});
        images.recordCaptureFailure(item, WallClock::now());
    }
    bool imageCacheIsEmpty() {
        MenuBarItemImageCache& images = managers->imageCache();
        return images.images.get().empty() && images.failedCaptureTags().empty();
    }

    // Kept apart from the manager's log lines so that a test can demand the image cache's lines
    // exactly and in order, with nothing in between.
    CategoryLogLines imageCacheLines{"MenuBarItemImageCache"};
};

// Order and further names are ignored, because the tests fix the side of the divider an item ends
// on and not its place among its neighbours.
bool holdsAll(const std::vector<std::string>& names, std::initializer_list<const char*> wanted) {
    return std::ranges::all_of(wanted, [&](const char* name) { return std::ranges::find(names, name) != names.end(); });
}

TEST_F(LayoutResetTest, EveryItemGoesToTheTargetAndTheRememberedLayoutIsForgotten) {
    rememberALayout();
    fillImageCache();

    // The number is the count of failures. std::get throws when the variant holds an error, so a
    // refused reset fails the test here instead of passing unnoticed.
    EXPECT_EQ(std::get<int>(reset(LayoutResetTarget::hidden)), 0);

    EXPECT_TRUE(holdsAll(leftOfHiddenDivider(), {"a", "b", "c"})) << testing::PrintToString(order());
    EXPECT_THAT(rightOfHiddenDivider(), Contains("Vell.ControlItem.Visible")) << "the own icon stays visible";
    // The pass that reads the bar afresh knows the present items again, and saves their order.
    EXPECT_FALSE(manager.layoutStore().knownItemIdentifiers().get().contains(kGoneItem));
    EXPECT_FALSE(storedIdentifiers().contains(kGoneItem));
    // This key stays behind with an empty array, while the two placement keys below are removed
    // altogether.
    EXPECT_EQ(defaults.value("MenuBarItemManager.pinnedHiddenBundleIDs"), PlistValue(PlistArray{}));
    EXPECT_FALSE(stored("NewItemsSection"));
    EXPECT_FALSE(stored("NewItemsPlacementData"));
    EXPECT_TRUE(manager.layoutReset().staleIdentifierLedger().missCounts().empty());
    EXPECT_EQ(manager.layoutStore().newItemsPlacement().get(), NewItemsPlacement{});
    EXPECT_EQ(platform.statusItemDefaults().number("Preferred Position", "Vell.ControlItem.Visible"), 0.0);
    EXPECT_EQ(platform.statusItemDefaults().number("Preferred Position", "Vell.ControlItem.Hidden"), 1.0);
    EXPECT_FALSE(manager.newLeftmostItemRelocator().isNextRelocationSuppressed()) << "cleared once the cache was read again";
    EXPECT_TRUE(ScreenGeometry::DisplayCache::shared().menuBarHeights.empty());
    EXPECT_FALSE(manager.itemCache.get().managedItems().empty()) << "the cache is read afresh";
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("INFO Resetting menu bar layout to hidden"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("background cache wait timed out"))));
    // The pictures and failure records are forgotten, and then a refill is forced, which this cache, never set up,
    // ends at once with a warning (kept at the system log's error level).
    EXPECT_TRUE(imageCacheIsEmpty());
    // ElementsAre accepts just these two lines in this order, so the clearing has to be logged
    // before the forced refill.
    EXPECT_THAT(imageCacheLines.sinceLastLook(),
                ElementsAre("INFO Manual cache cleanup completed: removed 0 invalid entries, cleared 0 failed captures",
                            "ERROR updateCacheWithoutChecks: appState is nil, aborting"));
    expectResetEnded();

    // The first run left all three items on the left of the divider, so this one has to carry each
    // of them across. It also shows that a finished reset does not stand in the way of the next.
    EXPECT_EQ(std::get<int>(reset(LayoutResetTarget::visible)), 0);

    EXPECT_TRUE(holdsAll(rightOfHiddenDivider(), {"a", "b", "c", "Vell.ControlItem.Visible"}))
        << testing::PrintToString(order());
    EXPECT_THAT(logLines.sinceLastLook(), Contains("INFO Resetting menu bar layout to visible"));
    expectResetEnded();
}

TEST_F(LayoutResetTest, ASecondResetWhileOneRunsIsRefusedAtOnce) {
    auto first = startTask(loop, manager.resetLayout(LayoutResetTarget::hidden));
    // Runs the first reset as far as it gets without the clock moving. It is then suspended in a
    // wait with its flag raised, which is the state the second one has to meet.
    time.runUntilIdle();
    ASSERT_TRUE(manager.isLayoutResetUnderWay());

    auto second = startTask(loop, manager.resetLayout(LayoutResetTarget::visible));
    time.runUntilIdle();
    // No time has been advanced, so the refusal must come before the second reset waits for
    // anything.
    ASSERT_TRUE(second.isFinished());
    EXPECT_THROW(second.result(), LayoutResetError);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("ERROR resetLayout: already in progress, rejecting concurrent reset"));
    // If the refused reset lowered the flag on its way out, a third could start beside the first
    // and both would move items at once.
    EXPECT_TRUE(manager.isLayoutResetUnderWay()) << "the running reset keeps its flag";

    advanceAwaitingItemService(time, loop, reader.itemService(), 60s, [&] { return first.isFinished(); });
    settle();
    EXPECT_EQ(first.result(), 0);
    expectResetEnded();
}

TEST_F(LayoutResetTest, WithoutAConfirmedDividerNothingIsWiped) {
    // The divider goes before the layout is seeded: removing it settles the loop, and a pass
    // running then could alter the seeded values.
    removeAlwaysHiddenDivider();
    rememberALayout();
    const auto before = order();

    const auto outcome = reset(LayoutResetTarget::alwaysHidden);

    ASSERT_TRUE(std::holds_alternative<LayoutResetError>(outcome));
    EXPECT_EQ(std::get<LayoutResetError>(outcome).kind(), LayoutResetError::Kind::missingControlItems);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Layout reset aborted: always-hidden section divider is unavailable"));
    // A completed reset removes this key. Finding it still stored shows that the divider is
    // checked before the wiping starts, so a refusal costs no remembered layout.
    EXPECT_TRUE(stored("NewItemsSection"));
    EXPECT_EQ(manager.layoutStore().knownItemIdentifiers().get(), std::set<std::string>{kGoneItem});
    EXPECT_EQ(order(), before);
    expectResetEnded();
}

// The switched-off section's divider keeps a window of its own, parked where it was last ordered out; it stands
// for no section, so nothing may be reset into it.
TEST_F(LayoutResetTest, AResetIntoTheSwitchedOffAlwaysHiddenSectionChangesNothingStored) {
    // These two conditions set this case apart from a lost divider: the window can be found, yet
    // the section is off. A reset that looked just for the window would go ahead.
    ASSERT_FALSE(advanced.enableAlwaysHiddenSection.get());
    ASSERT_NE(dividerWindow(MenuBarSectionName::alwaysHidden), 0U);
    rememberALayout();
    // Set without a save, so the snapshot of the defaults cannot vouch for it and the live value
    // is checked further down.
    manager.layoutStore().pendingRelocations().set({{"com.example.app:Item", "hidden"}});
    const auto before = order();
    // Copies the whole settings domain, so that a write to a key nobody thought of shows up too,
    // not just one to the keys seeded here.
    const auto storedBefore = defaults.dictionaryRepresentation();

    const auto outcome = reset(LayoutResetTarget::alwaysHidden);

    ASSERT_TRUE(std::holds_alternative<LayoutResetError>(outcome));
    EXPECT_EQ(std::get<LayoutResetError>(outcome).kind(), LayoutResetError::Kind::missingControlItems);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Layout reset aborted: always-hidden section divider is unavailable"));
    EXPECT_EQ(defaults.dictionaryRepresentation(), storedBefore);
    EXPECT_EQ(manager.layoutStore().knownItemIdentifiers().get(), std::set<std::string>{kGoneItem});
    EXPECT_FALSE(manager.layoutStore().pendingRelocations().get().empty());
    EXPECT_EQ(order(), before);
    expectResetEnded();
}

// The reading misses the hidden divider once: the always-hidden section is switched off and on, noted in the
// defaults while it is off, and the reset goes on with a fresh reading.
TEST_F(LayoutResetTest, AMissingHiddenDividerIsLookedForAgainAfterSwitchingTheAlwaysHiddenSection) {
    // The section has to be on beforehand. With it off there is nothing to switch, and the same
    // loss ends the reset, as the next test shows.
    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    std::vector<std::pair<bool, bool>> switches;  // (enabled, note stored)
    // Declared after the vector it writes to, so it is destroyed first. The note is looked up
    // inside the callback because by the end of the reset it has already been removed.
    const auto watching = advanced.enableAlwaysHiddenSection.observable().observe(
        [&](bool enabled) { switches.emplace_back(enabled, stored(kSwitchPendingKey)); });
    // Armed after the settling above, so that a pass set off by switching the section on does not
    // use up the faults meant for the reset.
    loseTheHiddenDividerOnce();

    EXPECT_EQ(std::get<int>(reset(LayoutResetTarget::visible)), 0);

    // The note is there before the section goes off and until after it is on again. A run that
    // stopped between the two changes would leave it in the defaults.
    EXPECT_THAT(switches, ElementsAre(std::pair(false, true), std::pair(true, true)));
    EXPECT_TRUE(advanced.enableAlwaysHiddenSection.get());
    EXPECT_FALSE(stored(kSwitchPendingKey)) << "the note goes once the section is back on";
    const auto lines = logLines.sinceLastLook();
    // This line is logged at the first miss even though the reset goes on and returns 0, so on its
    // own it does not mean that the reset failed.
    EXPECT_THAT(lines, Contains("ERROR Layout reset aborted: missing hidden section control item"));
    EXPECT_THAT(lines, Contains("INFO Recovered hidden section control item after re-enabling always-hidden section"));
    EXPECT_TRUE(holdsAll(rightOfHiddenDivider(), {"a", "b", "c"}));
    expectResetEnded();
}

TEST_F(LayoutResetTest, AMissingHiddenDividerWithTheAlwaysHiddenSectionOffEndsTheReset) {
    rememberALayout();
    loseTheHiddenDividerOnce();

    const auto outcome = reset(LayoutResetTarget::visible);

    ASSERT_TRUE(std::holds_alternative<LayoutResetError>(outcome));
    EXPECT_EQ(std::get<LayoutResetError>(outcome).kind(), LayoutResetError::Kind::missingControlItems);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("ERROR Layout reset aborted: missing hidden section control item"));
    // The recovery switches off and on again what was on before; it must not turn on a section
    // that was off.
    EXPECT_FALSE(advanced.enableAlwaysHiddenSection.get());
    EXPECT_TRUE(stored("NewItemsSection"));
    expectResetEnded();
}

// With no always-hidden divider there is nowhere to send the items: the first pass moves nothing and the second
// never runs, leaving the caches and the suppression flag as they were.
TEST_F(LayoutResetTest, DividersLostBeforeTheSecondPassEndTheRun) {
    removeAlwaysHiddenDivider();
    // A completed reset clears this flag, so finding it still set at the end shows that the run
    // stopped before that step.
    manager.newLeftmostItemRelocator().suppressNextRelocation();
    fillImageCache();
    const auto before = order();
    // Calls the inner step directly with a pair and a reading taken here, because resetLayout
    // would refuse at its own divider check and never come to the passes.
    auto handle = startTask(
        loop, manager.layoutReset().resetLayoutWithControlItems(livePair(), reading(), LayoutResetTarget::alwaysHidden));
    advanceAwaitingItemService(time, loop, reader.itemService(), 10s, [&] { return handle.isFinished(); });
    ASSERT_TRUE(handle.isFinished());

    EXPECT_THROW(handle.result(), LayoutResetError);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Layout reset aborted before pass 2: authoritative section dividers are unavailable"));
    EXPECT_EQ(order(), before);
    EXPECT_TRUE(manager.newLeftmostItemRelocator().isNextRelocationSuppressed());
    EXPECT_FALSE(imageCacheIsEmpty()) << "the image cache is left as it was";
    // The run ends by throwing, and a disabling left in force would outlast it, so the count has
    // to be back at zero on this way out too.
    EXPECT_EQ(managers->hidEventManager().disableCount(), 0);
}

// Another pass holds the cache gate, so the reset's own pass never runs: the watchdog lets the reset go on.
TEST_F(LayoutResetTest, TheCacheWaitGivesUpAfterSixSeconds) {
    // The gate is taken before the reset starts; taken later, it might already belong to the
    // reset's own pass.
    auto holding = startTask(loop, manager.cachePipeline().enterGate());
    time.runUntilIdle();
    ASSERT_TRUE(manager.cachePipeline().isGateHeld());

    auto handle = startTask(loop, manager.resetLayout(LayoutResetTarget::visible));
    // Advances only until the reset has registered its waiter, so that the 6 s below are counted
    // from the start of the wait and not from the moves before it.
    advanceAwaitingItemService(time, loop, reader.itemService(),
                               30s, [&] { return manager.cachePipeline().backgroundCacheWaiterCount() != 0; });
    ASSERT_EQ(manager.cachePipeline().backgroundCacheWaiterCount(), 1u);
    time.advance(6s);
    advanceAwaitingItemService(time, loop, reader.itemService(), 5s, [&] { return handle.isFinished(); });
    ASSERT_TRUE(handle.isFinished());

    // Running out of time is not counted as a failed move: the reset still returns 0, and its
    // waiter is removed.
    EXPECT_EQ(handle.result(), 0);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR resetLayout: background cache wait timed out after 6.0 seconds; resuming via watchdog"));
    EXPECT_EQ(manager.cachePipeline().backgroundCacheWaiterCount(), 0u);
    expectResetEnded();
    // The test took the gate, so it gives it back, and runs the loop so that the release has its
    // turn before the fixture goes.
    auto releasing = startTask(loop, manager.cachePipeline().releaseGate());
    time.runUntilIdle();
}

// Frames for the in-place test: the hidden divider at 500–510, the always-hidden one at 300–310.
class LayoutResetTargetTest : public ItemModelTest {
protected:
    // Every item is 10 wide, so one placed at 495 covers 495 to 505. A source of nullopt makes an
    // item whose owning process is unknown.
    static MenuBarItem at(const MenuBarItemTag& tag, double x, std::optional<ProcessID> source = 42) {
        return itemWithTag(tag, source, Rect{{x, 0}, {10, 24}});
    }
    static MenuBarItemTag appTag(const std::string& title) {
        return {MenuBarItemTag::Namespace::string("com.example.app"), title, std::nullopt, 0};
    }
    static MenuBarItemTag controlCenterSlot(const std::string& title) {
        return {MenuBarItemTag::Namespace::string("com.apple.controlcenter"), title, std::nullopt, 0};
    }
    static std::vector<std::string> titles(const std::vector<MenuBarItem>& items) {
        std::vector<std::string> names;
        for (const MenuBarItem& item : items) names.push_back(item.tag.title);
        return names;
    }

    // With both dividers present, the always-hidden section ends at 300, the hidden one lies
    // between 310 and 500, and the visible one begins at 510.
    ControlItemPair pair{at(MenuBarItemTag::hiddenControlItem(), 500), at(MenuBarItemTag::alwaysHiddenControlItem(), 300)};
    // The first four are ordinary items: one in each section, and one from 495 to 505 that crosses
    // the hidden divider's left edge and so belongs to none. The other five must not be listed for
    // any target, wherever they stand.
    std::vector<MenuBarItem> bar = {
        at(appTag("alwaysHidden"), 200), at(appTag("hidden"), 400),  at(appTag("straddling"), 495),
        at(appTag("visible"), 600),      at(MenuBarItemTag::visibleControlItem(), 700),
        at(MenuBarItemTag::faceTime(), 650), at(MenuBarItemTag::hiddenControlItem(), 100),
        at(controlCenterSlot("Item-3"), 100, std::nullopt), at(controlCenterSlot("Item-4"), 100),
    };
};

TEST_F(LayoutResetTargetTest, OnlyEligibleItemsOutsideTheTargetAreMoved) {
    struct Case {
        LayoutResetTarget target;
        std::vector<std::string> outOfPlace;
    };
    // For the hidden target, 200 lies left of 300, 495 reaches past 500, and 600 lies beyond the
    // divider, so only the item at 400 stays. The straddling item is out of place in every row.
    const std::vector<Case> cases = {
        {LayoutResetTarget::visible, {"alwaysHidden", "hidden", "straddling"}},
        {LayoutResetTarget::hidden, {"alwaysHidden", "straddling", "visible"}},
        {LayoutResetTarget::alwaysHidden, {"hidden", "straddling", "visible"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles(LayoutReset::itemsNotInResetTarget(reader.bridging(), bar, pair, c.target)),
                  c.outOfPlace)
            << logWord(c.target);
    }
    // Without a second divider the hidden section reaches to the left end of the bar, so the item
    // at 200 is already in place.
    ControlItemPair withoutAlwaysHidden{pair.hidden, std::nullopt};
    const Bridging& bridging = reader.bridging();
    EXPECT_EQ(titles(LayoutReset::itemsNotInResetTarget(bridging, bar, withoutAlwaysHidden, LayoutResetTarget::hidden)),
              (std::vector<std::string>{"straddling", "visible"}));
    // A section without its divider has no place that could count as inside it, so all four
    // ordinary items are listed.
    EXPECT_EQ(titles(LayoutReset::itemsNotInResetTarget(bridging, bar, withoutAlwaysHidden, LayoutResetTarget::alwaysHidden)),
              (std::vector<std::string>{"alwaysHidden", "hidden", "straddling", "visible"}));
}

TEST_F(LayoutResetTargetTest, EachTargetHasItsDestination) {
    // The visible and hidden targets share the hidden divider and differ only in the side, so
    // exchanging the two would send items to the wrong section.
    EXPECT_EQ(LayoutReset::layoutResetDestination(pair, LayoutResetTarget::visible),
              MoveDestination::rightOfItem(pair.hidden));
    EXPECT_EQ(LayoutReset::layoutResetDestination(pair, LayoutResetTarget::hidden),
              MoveDestination::leftOfItem(pair.hidden));
    EXPECT_EQ(LayoutReset::layoutResetDestination(pair, LayoutResetTarget::alwaysHidden),
              MoveDestination::leftOfItem(*pair.alwaysHidden));
    // There is no falling back to the hidden divider here, which would put the items into a
    // section nobody asked for.
    EXPECT_EQ(LayoutReset::layoutResetDestination({pair.hidden, std::nullopt}, LayoutResetTarget::alwaysHidden),
              std::nullopt);
}

TEST(LayoutResetErrorTest, TextsNameTheProblemAndTheApplication) {
    using Kind = LayoutResetError::Kind;
    // Compares the characters, because what() returns a pointer and two equal texts may lie at
    // different addresses.
    EXPECT_STREQ(LayoutResetError(Kind::missingAppState).what(), "Unable to access app state");
    EXPECT_STREQ(LayoutResetError(Kind::missingControlItems).what(), "Couldn't find section dividers in the menu bar");
    EXPECT_STREQ(LayoutResetError(Kind::alreadyInProgress).what(), "A layout reset is already in progress");
    // The whole text has to match. The application's name is left open, but at least one character
    // must stand in its place.
    EXPECT_THAT(LayoutResetError(Kind::alreadyInProgress).recoverySuggestion(),
                testing::MatchesRegex("Make sure .+ is running and try again\\."));
}

}  // namespace
}  // namespace vell::test
