/*
 * Checks how a cache pass reads the menu bar of a simulated Mac and which identity it gives the
 * items it finds. The first two tests call the identity rules directly on items built by hand.
 * Most of the others change the simulated world, the answers about source processes or the
 * defaults, run a pass, and then look at the item cache, the manager's memories and the log. The
 * last three leave the pass out and call the accessibility catalogue itself. State carries over
 * from one pass to the next within a test, so the order of the steps matters, and the tests move
 * virtual time on themselves.
 */
#include "Platform/Accessibility/ThreadSleep.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/UIElement.h"
#include "Simulator/Model/AccessibilityElement.h"
#include "Simulator/Model/AccessibilityValue.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Cache/DegradedItemIdentities.h"
#include "Vell/ItemManager/Cache/ItemIdentityMemory.h"
#include "Vell/Items/ProcessGeneration.h"
#include "Vell/Items/WindowNamespaceUUIDs.h"
#include "tests/Vell/ItemManager/CachePassFixture.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <future>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// The tag's title is fixed at "Status" whatever window title is given, so the tags of two such
// items differ in their namespace alone. A comparison of tags therefore tells whether an identity
// was borrowed.
MenuBarItem itemOf(std::string namespaceText, WindowID window, ProcessID owner, std::optional<ProcessID> source,
                   std::optional<std::string> title) {
    MenuBarItem item = itemWithTag({MenuBarItemTag::Namespace::string(std::move(namespaceText)), "Status"});
    item.windowID = window;
    item.ownerPID = owner;
    item.sourcePID = source;
    item.title = std::move(title);
    return item;
}

// Each row below the two matching ones spoils a single condition, so a failure names the condition
// that no longer holds.
TEST(ReusingCachedIdentitiesTest, OnlyAnUnresolvedItemBorrowsItsWindowsResolvedTwinOfTheSameOwnerAndTitle) {
    const MenuBarItem cachedTwin = itemOf("com.example.music", 7, 100, 200, "Item-0");
    struct Case {
        std::string name;
        MenuBarItem read;
        MenuBarItem cached;
        bool borrows;
    };
    // In the first row window 7, owner 100 and title "Item-0" agree and the read item has no
    // source, so it takes the music namespace and source 200. In the "already resolved" row the
    // same three agree, but the read item has source 300 and keeps its own tag. The last row's
    // twin has no source to lend.
    const std::vector<Case> cases = {
        {"same window, owner and title", itemOf("com.apple.controlcenter", 7, 100, std::nullopt, "Item-0"),
         cachedTwin, true},
        {"two absent titles match", itemOf("com.apple.controlcenter", 7, 100, std::nullopt, std::nullopt),
         itemOf("com.example.music", 7, 100, 200, std::nullopt), true},
        {"another owner", itemOf("com.apple.controlcenter", 7, 101, std::nullopt, "Item-0"), cachedTwin, false},
        {"another title", itemOf("com.apple.controlcenter", 7, 100, std::nullopt, "Item-1"), cachedTwin, false},
        {"another window", itemOf("com.apple.controlcenter", 8, 100, std::nullopt, "Item-0"), cachedTwin, false},
        {"already resolved", itemOf("com.apple.controlcenter", 7, 100, 300, "Item-0"), cachedTwin, false},
        {"twin unresolved too", itemOf("com.apple.controlcenter", 7, 100, std::nullopt, "Item-0"),
         itemOf("com.example.music", 7, 100, std::nullopt, "Item-0"), false},
    };
    for (const Case& test : cases) {
        const std::vector<MenuBarItem> cached = {test.cached};
        const auto items = ItemIdentityMemory::reusingCachedIdentities({test.read}, cached);
        ASSERT_EQ(items.size(), 1u) << test.name;
        // The read items are in Control Center's namespace and the cached ones in the music
        // application's, so the tags are equal exactly when the identity was taken over.
        EXPECT_EQ(items[0].tag == test.cached.tag, test.borrows) << test.name;
        // Window and title must be those of the read item whether or not it borrowed.
        EXPECT_EQ(items[0].windowID, test.read.windowID) << test.name;
        EXPECT_EQ(items[0].title, test.read.title) << test.name;
        if (test.borrows) {
            EXPECT_EQ(items[0].sourcePID, test.cached.sourcePID) << test.name;
        }
    }
}

TEST(DegradedItemTest, NumberedControlCenterSlotsAndReverseDomainWindowTitlesAreDegraded) {
    struct Case {
        std::string namespaceText;
        std::string tagTitle;
        std::optional<std::string> windowTitle;
        bool isDegraded;
    };
    // The first four rows cover the slot form: Control Center's namespace, "Item-" and then at
    // least one digit with nothing but digits. The others cover window titles, where the results
    // fit a count of three or more non-empty parts between dots: "com..status" has two and is not
    // degraded, while ".com.example..status." still has three and is.
    const std::vector<Case> cases = {
        {"com.apple.controlcenter", "Item-12", std::nullopt, true},
        {"com.apple.controlcenter", "Item-", std::nullopt, false},
        {"com.apple.controlcenter", "Item-1a", std::nullopt, false},
        {"com.example.app", "Item-3", std::nullopt, false},
        {"com.example.app", "Status", "com.example.status", true},
        {"com.example.app", "Status", "example.status", false},
        {"com.example.app", "Status", "com..status", false},
        {"com.example.app", "Status", ".com.example..status.", true},
    };
    for (const Case& test : cases) {
        MenuBarItem item = itemWithTag({MenuBarItemTag::Namespace::string(test.namespaceText), test.tagTitle});
        item.title = test.windowTitle;
        EXPECT_EQ(DegradedItemIdentities::isDegradedItem(item), test.isDegraded)
            << test.namespaceText << ":" << test.tagTitle << " " << test.windowTitle.value_or("(none)");
    }
}

class CachePassReadingTest : public CachePassTest {
protected:
    // Gives the first status item shown on behalf of another process. It throws when there is
    // none, so that a changed scenario stops the test instead of letting it check nothing.
    const sim::StatusItem& hostedItem() const {
        for (const sim::StatusItem& item : world.statusItems()) {
            if (item.hostedFor) return item;
        }
        throw std::logic_error("the scenario has no hosted item");
    }
    // Looks the item up by window, since its tag may change from pass to pass with its source
    // process. The result is a copy, so it still shows the state of its own pass after a later one
    // has replaced the cache.
    std::optional<MenuBarItem> cachedItem(WindowID window) const {
        for (const MenuBarItem& item : manager.itemCache.get().managedItems()) {
            if (item.windowID == window) return item;
        }
        return std::nullopt;
    }
    // Returns a reference to the current value; a test that needs the identities for several
    // checks takes a copy.
    const DegradedItemIdentities::Identities& degradedIdentities() const {
        return manager.degradedItemIdentities().degradedItemAXIdentities().get();
    }
    // Makes Control Center `age` old on the wall clock, as the simulated Mac launched it with the test.
    void ageControlCenter(Duration age) {
        // The clock moves by what is still lacking: if Control Center launched at 100 s and it is
        // 102 s now, an age of 5 s advances it by 3 s. The age asked for must not be less than the
        // present one, and Control Center must be running.
        const auto launched = ProcessGeneration::currentControlCenter(workspace)->launchDate;
        time.advance(launched + age - WallClock::now());
    }
};

// The first pass confirms the source process and leaves a baseline for the window. Both later
// passes must come back to that process, once when the answer is absent and once when it names
// another one.
TEST_F(CachePassReadingTest, ABaselineGivesAWindowItsConfirmedSourceProcessBackWhileItsSeedHolds) {
    const sim::StatusItem& hosted = hostedItem();
    const WindowID window = hosted.window;
    const ProcessID source = *hosted.hostedFor;
    pass();
    ASSERT_TRUE(manager.itemIdentities().baselines().contains(window));
    EXPECT_TRUE(defaults.value("MenuBarItemManager.sourcePIDSeeds")) << "the seeds are stored";
    // Stored seeds are applied by the reading itself; without them only the baselines can fill the gap.
    defaults.remove("MenuBarItemManager.sourcePIDSeeds");

    // The false answer names a process that really runs, so the pass cannot turn it down merely
    // because no such process exists.
    const sim::Pid impostor = launchApplication("com.example.impostor", "Impostor");
    struct Case {
        std::string name;
        std::optional<ProcessID> answer;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"unresolved", std::nullopt,
         "INFO SourcePID unresolved for windowID " + std::to_string(window) +
             "; restoring the generation-validated in-session baseline " + std::to_string(source)},
        {"changed", impostor,
         "ERROR SourcePID changed for windowID " + std::to_string(window) + ": " + std::to_string(source) + " -> " +
             std::to_string(impostor) + ", reverting to the generation-validated baseline"},
    };
    for (const Case& test : cases) {
        answer(window, test.answer);
        // Drops the lines logged so far, so that the line expected below must come from this
        // case's pass.
        logLines.sinceLastLook();
        time.advance(std::chrono::seconds(2));
        pass();
        const auto lines = logLines.sinceLastLook();
        // The matcher compares the whole line, without HasSubstr, so the window and both pids in
        // it are checked too.
        EXPECT_THAT(lines, Contains(test.line)) << test.name;
        const auto item = cachedItem(window);
        ASSERT_TRUE(item) << test.name;
        EXPECT_EQ(item->sourcePID, source) << test.name;
        // Restoring the pid alone is not enough: the tag's namespace must again be the bundle
        // identifier of the source process, or the item would be cached under another identity.
        EXPECT_EQ(item->tag.namespace_.description(), workspace.runningApplication(source)->bundleIdentifier)
            << test.name;
    }
}

TEST_F(CachePassReadingTest, ItemsBecomeKnownOnlyResolvedAndInTheWindowsOfAPassThatFoundTheDividers) {
    const sim::StatusItem& hosted = hostedItem();
    // Takes the identifier while the source process is resolved. An unresolved item can carry
    // another namespace, and looking for that name later would prove nothing about this one.
    const std::string identifier = [&] {
        pass();
        return cachedItem(hosted.window)->tag.baseTagIdentifier();
    }();
    // Empties the set that the first pass filled, so whatever it holds afterwards was learned by
    // the passes below.
    manager.layoutStore().knownItemIdentifiers().set({});
    // Neither stored seeds nor baselines fill the unanswered source process in.
    defaults.remove("MenuBarItemManager.sourcePIDSeeds");
    // The baselines go, but the record that seeds were stored must stay, as the check two lines on
    // shows.
    manager.itemIdentities().forgetBaselines();
    EXPECT_TRUE(manager.itemIdentities().baselines().empty());
    EXPECT_TRUE(manager.itemIdentities().storedSeeds().isRemembered()) << "the stored seeds stay";
    answer(hosted.window, std::nullopt);
    time.advance(std::chrono::seconds(2));
    pass();
    EXPECT_FALSE(manager.layoutStore().knownItemIdentifiers().get().contains(identifier))
        << "its source process is unresolved";
    // The set holds other items, which shows that this pass did record known items and left out
    // the unresolved one on purpose.
    EXPECT_FALSE(manager.layoutStore().knownItemIdentifiers().get().empty());

    answerEveryItem();
    time.advance(std::chrono::seconds(2));
    pass();
    EXPECT_TRUE(manager.layoutStore().knownItemIdentifiers().get().contains(identifier));
}

// The entries planted before the pass belong to a tag and a window that are not in the bar, so the
// pass must drop them.
TEST_F(CachePassReadingTest, ThePassStandsForTheCallersWindowsInTheirOrderWithoutClonesAndPrunesWhatIsGone) {
    const sim::Pid owner = launchApplication("com.example.mirror", "Mirror");
    const WindowID clone = world.statusItem(addItem(owner, "System Status Item Clone"))->window;
    const WindowID plain = world.statusItem(addItem(owner, "Plain"))->window;
    answerEveryItem();
    // The plain item stands before the clone although it was added after it, so a result sorted by
    // creation would differ from the order given here.
    const std::vector<WindowID> given = {plain, clone, dividerWindow(MenuBarSectionName::hidden)};
    const MenuBarItemTag gone{MenuBarItemTag::Namespace::string("com.example.gone"), "Gone"};
    manager.moves().updateMoveOperationTimeout(std::chrono::milliseconds(400), gone);
    manager.moves().updateClickOperationTimeout(std::chrono::milliseconds(400), itemWithTag(gone));
    // The number stands for a window that is neither in the bar nor among those given to the pass.
    reader.namespaceUUIDs().store(987654, UUID::random());

    finish(manager.cacheItemsRegardless(given, {.resolveSourcePID = true}));
    settle();

    // This matcher respects order: of plain, clone and divider, the plain item and the divider
    // must remain, in that sequence. The clone is remembered in a set of its own, checked next.
    EXPECT_THAT(manager.cachePass().memory().cachedItemWindowIDs,
                ElementsAreArray({plain, dividerWindow(MenuBarSectionName::hidden)}));
    EXPECT_TRUE(manager.cachePass().memory().cachedCloneWindowIDs.contains(clone));
    EXPECT_TRUE(manager.moves().learnedMoveTimeouts().empty());
    EXPECT_TRUE(manager.moves().learnedClickTimeouts().empty());
    EXPECT_FALSE(reader.namespaceUUIDs().lookUp(987654));
}

TEST_F(CachePassReadingTest, AMissCountsOnlyOutsideTheEditorsRefreshAndTwentySecondsAfterControlCenterLaunched) {
    // Without the menu bar manager the passes below miss the hidden section's divider, which is
    // what each case needs.
    managers->setMenuBarManager(nullptr);
    struct Case {
        std::string name;
        Duration controlCenterAge;
        CacheOptions options;
        std::int64_t streak;
        std::string line;
    };
    // The editor's refresh runs at 30 s, well past the limit, so the option alone keeps its streak
    // at 0. The other two use the same options and differ in age: 5 s does not count, and exactly
    // 20 s does, so the limit itself belongs to the counting side.
    const std::vector<Case> cases = {
        {"layout-editor refresh", std::chrono::seconds(30), {.resolveSourcePID = true, .suppressAutomaticMoves = true},
         0, "INFO cacheItemsRegardless: Missing control item during Layout-editor refresh; not advancing recovery"},
        {"5 s after the launch", std::chrono::seconds(5), {.resolveSourcePID = true}, 0,
         "INFO cacheItemsRegardless: Missing control item for hidden section 5 s after Control Center launched"},
        {"exactly 20 s after it", std::chrono::seconds(20), {.resolveSourcePID = true}, 1,
         "ERROR cacheItemsRegardless: Missing control item for hidden section (expected tag: "},
    };
    for (const Case& test : cases) {
        // Looked up anew for every case, because the previous one relaunched the process and its
        // pid may have changed.
        const sim::Pid controlCenter = world.processWithBundleIdentifier("com.apple.controlcenter")->pid;
        world.relaunch(controlCenter);
        ageControlCenter(test.controlCenterAge);
        // Records a successful lookup first, so that the streak checked below comes from this
        // case's pass and not from the one before.
        manager.cachePipeline().controlItemLookupHealth().recordFound(false, std::nullopt);
        logLines.sinceLastLook();
        pass(test.options);
        EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().lookupFailureStreak(), test.streak) << test.name;
        // The missing state is published in all three cases; the grace period and the editor's
        // refresh hold back the streak, not this flag.
        EXPECT_TRUE(manager.areControlItemsMissing().get()) << test.name;
        EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr(test.line))) << test.name;
    }
}

// The streak runs 1, 2 in the loop and reaches 3 in the pass after it, which recreates the
// divider, still completes its own cycle and is followed by another pass that finds the new
// divider.
TEST_F(CachePassReadingTest, TheAlwaysHiddenDividerIsRecreatedOnceOnTheThirdPassWithoutItAndThatPassGoesOn) {
    manager.setAlwaysHiddenSectionEnabledQuery([] { return true; });
    pass();
    // Noted before the removal, to be compared with the window of the recreated divider at the
    // end.
    const WindowID alwaysHidden = dividerWindow(MenuBarSectionName::alwaysHidden);
    world.removeStatusItem(world.statusItemWithWindow(alwaysHidden)->id);
    settle();
    const std::string recreating = "always-hidden section enabled but its divider has not resolved for 3 "
                                   "consecutive cycles, recreating it";
    for (int passWithout = 1; passWithout <= 2; ++passWithout) {
        time.advance(std::chrono::seconds(2));
        pass();
    }
    EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().missingAlwaysHiddenDividerStreak(), 2);
    const std::int64_t cycles = manager.cachePipeline().completedCacheCycles().get();

    time.advance(std::chrono::seconds(2));
    // Waits for this one pass without settling, so the count can be read at cycles + 1 before the
    // follow-up pass raises it to cycles + 2.
    finish(manager.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true}));
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), cycles + 1) << "the recreating pass still publishes";
    EXPECT_TRUE(manager.cachePipeline().controlItemLookupHealth().didRecoverMissingAlwaysHiddenDivider());
    EXPECT_THAT(logLines.sinceLastLook(), Contains("ERROR cacheItemsRegardless: " + recreating));
    // Lets the delayed follow-up pass come due; settling alone would not move virtual time on to
    // it.
    time.advance(std::chrono::milliseconds(100));
    settle();
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), cycles + 2) << "the follow-up pass";
    EXPECT_NE(dividerWindow(MenuBarSectionName::alwaysHidden), alwaysHidden) << "a new status item";
    EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().missingAlwaysHiddenDividerStreak(), 0) << "the new divider is found";
}

TEST_F(CachePassReadingTest, DegradedItemsAreMatchedToTheirHostsAccessibilityIdentitiesOnlyWhileTheSettingIsOn) {
    const sim::Pid controlCenter = world.processWithBundleIdentifier("com.apple.controlcenter")->pid;
    const sim::StatusItem& hosted = hostedItem();
    answer(hosted.window, std::nullopt);  // left in Control Center's slot
    // Plants the identifier on the element Control Center has for this item, because Control
    // Center hosts the window and is the process to be asked.
    world.plantAccessibilityAttribute(sim::AccessibilityElement::statusItem(controlCenter, hosted.id), "AXIdentifier",
                                      sim::AccessibilityValue(std::string("com.example.hosted")));
    pass();
    ASSERT_TRUE(cachedItem(hosted.window));
    // A precondition: if the item were not degraded, the empty result below would say nothing
    // about the setting.
    ASSERT_TRUE(DegradedItemIdentities::isDegradedItem(*cachedItem(hosted.window))) << "one of Control Center's slots";
    EXPECT_TRUE(degradedIdentities().empty()) << "off by default";

    defaults.set("EnableDegradedItemAXEnrichment", true);
    time.advance(std::chrono::seconds(2));
    pass();
    const auto identities = degradedIdentities();
    ASSERT_TRUE(identities.contains(hosted.window));
    EXPECT_EQ(identities.at(hosted.window).identifier, "com.example.hosted");
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr(" resolved via AX-frame correlation")));

    // The setting holds identities from the previous pass at this point, so the empty result also
    // shows that a pass with the setting off clears what an earlier one found.
    defaults.set("EnableDegradedItemAXEnrichment", std::string("yes"));
    time.advance(std::chrono::seconds(2));
    pass();
    EXPECT_TRUE(degradedIdentities().empty()) << "another type counts as off";
}

// The built-in Mac named Control Center's items and most applications' items in reverse-domain form, the form that
// marks an item whose window names only its host: nearly every item counted as degraded, and the items Control
// Center showed for others, absent from its own bar, matched nothing there by frame.
TEST_F(CachePassReadingTest, OnTheBuiltInMacOnlyControlCentersSlotsAreDegradedAndEachMatchesItsChildByFrame) {
    std::set<WindowID> hosted;
    for (const sim::StatusItem& item : world.statusItems()) {
        if (!item.hostedFor) continue;
        hosted.insert(item.window);
        answer(item.window, std::nullopt);  // their owner unknown, as before the item service finds it
    }
    // Guards the comparisons below: with no hosted items, three empty sets would be equal and the
    // test would pass without checking anything.
    ASSERT_EQ(hosted.size(), 2u);
    defaults.set("EnableDegradedItemAXEnrichment", true);
    pass();
    std::set<WindowID> degraded;
    for (const MenuBarItem& item : manager.itemCache.get().managedItems()) {
        // The application's own items carry dotted titles of its own making.
        if (DegradedItemIdentities::isDegradedItem(item) && !item.tag.isControlItem()) degraded.insert(item.windowID);
    }
    // Set equality works both ways: a hosted slot that is not degraded fails, and so does an
    // ordinary item that is.
    EXPECT_EQ(degraded, hosted);
    std::set<WindowID> matched;
    for (const auto& [window, identity] : degradedIdentities()) matched.insert(window);
    EXPECT_EQ(matched, hosted);
}

TEST_F(CachePassReadingTest, TheCatalogueWalksToTheSixthLevelAndReadsChildrenOfElementsWithoutFrames) {
    const sim::Pid owner = launchApplication("com.example.deep", "Deep");
    const sim::StatusItemID looping = addItem(owner, "Looping");
    const sim::StatusItemID frameless = addItem(owner, "Frameless");
    const sim::StatusItemID below = addItem(launchApplication("com.example.other", "Other"), "Below");
    const auto element = [&](sim::Pid pid, sim::StatusItemID item) {
        return sim::AccessibilityValue(sim::AccessibilityElement::statusItem(pid, item));
    };
    const auto children = [](sim::AccessibilityValue child) {
        return sim::AccessibilityValue(sim::AccessibilityValue::List{std::move(child)});
    };
    // An element that is its own child: levels 1 to 6 each read it once.
    world.plantAccessibilityAttribute(sim::AccessibilityElement::statusItem(owner, looping), "AXChildren",
                                      children(element(owner, looping)));
    world.plantAccessibilityAttribute(sim::AccessibilityElement::statusItem(owner, frameless), "AXFrame", std::nullopt);
    // The child is another application's item, whose frame differs from those around it. Finding
    // that frame shows that the walk went on through an element which has no frame itself.
    world.plantAccessibilityAttribute(sim::AccessibilityElement::statusItem(owner, frameless), "AXChildren",
                                      children(element(world.statusItem(below)->owner, below)));

    const auto application = workspace.runningApplication(owner);
    ASSERT_TRUE(application);
    // The catalogue takes a span of applications; this one covers the single value inside the
    // optional, which must therefore outlive the call.
    const auto found = AXIdentityCatalog::identities(std::span(&*application, 1));

    const Rect loopingFrame = frameOf(looping);
    const Rect belowFrame = frameOf(below);
    // The looping item is read once per level, giving 6 entries; the item without a frame yields
    // none itself but lets its child add 1. The total of 7 rules out anything else.
    EXPECT_EQ(std::ranges::count(found, loopingFrame, &AXIdentityCatalog::AXItemIdentity::frame), 6);
    EXPECT_EQ(std::ranges::count(found, belowFrame, &AXIdentityCatalog::AXItemIdentity::frame), 1);
    EXPECT_EQ(found.size(), 7u);
}

// An item whose children are eight of itself: a tree far larger than one read may visit.
TEST_F(CachePassReadingTest, OneCatalogueReadVisitsAtMost512ElementsAndThenReadsNoFurtherApplication) {
    const sim::Pid wide = launchApplication("com.example.wide", "Wide");
    const sim::StatusItemID branching = addItem(wide, "Branching");
    const sim::StatusItemID late = addItem(launchApplication("com.example.late", "Late"), "Late");
    const sim::AccessibilityElement element = sim::AccessibilityElement::statusItem(wide, branching);
    // With eight copies per item, levels 1 to 3 hold 1 + 8 + 64 = 73 readings, and level 4 alone
    // would add 512. The limit is thus met within level 4, after 438 of them, long before the
    // depth limit could end the walk.
    world.plantAccessibilityAttribute(
        element, "AXChildren",
        sim::AccessibilityValue(sim::AccessibilityValue::List(8, sim::AccessibilityValue(element))));

    // The wide application must come first, so that it has used up the whole allowance when the
    // late one's turn comes.
    std::vector<RunningApplication> applications;
    for (const sim::Pid pid : {wide, world.statusItem(late)->owner}) applications.push_back(*workspace.runningApplication(pid));
    const auto found = AXIdentityCatalog::identities(applications);

    // The extras menu bar, which has no frame, and 511 readings of the item, at levels 1 to 4.
    EXPECT_EQ(found.size(), 511u);
    // All the readings are of the branching item: the allowance covers the whole call and does not
    // start afresh for the next application.
    EXPECT_EQ(std::ranges::count(found, frameOf(branching), &AXIdentityCatalog::AXItemIdentity::frame), 511);
    EXPECT_EQ(std::ranges::count(found, frameOf(late), &AXIdentityCatalog::AXItemIdentity::frame), 0);
}

// Applications that do not answer each hold the read for the catalogue's messaging time-out of a quarter second;
// the read starts no element once half a second has passed.
TEST_F(CachePassReadingTest, OneCatalogueReadStartsNothingPastHalfASecond) {
    const sim::StatusItemID late = addItem(launchApplication("com.example.late", "Late"), "Late");
    struct Case {
        int hung;
        bool readsTheLastApplication;
    };
    // Two silent applications take 2 x 250 = 500 ms, and the last one is still read at exactly
    // half a second. With three, the third starts at 500 ms and ends at 750 ms, so the last one is
    // not started.
    for (const Case testCase : {Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(testCase.hung);
        std::vector<RunningApplication> applications;
        for (int index = 0; index < testCase.hung; ++index) {
            // The number of silent applications is part of the name because both cases run in the
            // same world; "hung2-0" and "hung3-0" stay distinct.
            const std::string name = "hung" + std::to_string(testCase.hung) + "-" + std::to_string(index);
            const sim::Pid hung = launchApplication("com.example." + name, name);
            addItem(hung, name);
            world.setUnresponsive(hung, true);
            applications.push_back(*workspace.runningApplication(hung));
        }
        applications.push_back(*workspace.runningApplication(world.statusItem(late)->owner));

        // The read blocks its thread until virtual time moves, so it runs on a thread of its own
        // while this one advances the clock.
        auto reading = std::async(std::launch::async, [&] { return AXIdentityCatalog::identities(applications); });
        for (int index = 0; index < testCase.hung; ++index) {
            // The clock may move only once the reader is asleep in its time-out. Moved earlier,
            // the 250 ms would pass before the wait began and not count towards it.
            ASSERT_TRUE(runUntil(loop, [] { return sleepingThreadCount() == 1; })) << "application " << index;
            time.advance(std::chrono::milliseconds(250));
        }
        // Nothing is left to wait for in virtual time here: the last application answers at once
        // or is not asked.
        const auto found = reading.get();

        EXPECT_EQ(std::ranges::count(found, frameOf(late), &AXIdentityCatalog::AXItemIdentity::frame),
                  testCase.readsTheLastApplication ? 1 : 0);
    }
}

}  // namespace
}  // namespace vell::test
