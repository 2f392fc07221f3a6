/*
 * Runs whole temporary shows on the simulated bar, then checks two choices behind them: the
 * display to show on and the item to place the shown one beside. A show first forces back what
 * earlier shows left recorded, then notes the way back, moves the item and clicks it. The tests
 * follow this through the log, the neighbours on the bar, the recorded contexts and the pending
 * entries in the layout store and the defaults. Leftover shows are planted by hand, and the last
 * test needs no bar, as the choice of the neighbour depends on a list alone.
 */
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "tests/Vell/ItemManager/RelocationBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using TemporaryShowOutcome = MenuBarItemManager::TemporaryShowResult;
using PendingSections = std::map<std::string, std::string>;

// The bar of the relocation tests as the item cache last read it: "visible" in the visible section, "hidden" in
// the hidden one and "far" in the always-hidden one. Shows are real Command-drags and clicks.
class TemporaryShowTest : public RelocationBarTest {
protected:
    // The cache matters because a show takes from it the section it stores for the way back, such
    // as "alwaysHidden" for "far". Accessibility clicks are turned off so that the click goes
    // through the simulated window server.
    TemporaryShowTest() {
        managers->settings().advanced().useAXClickDelivery.set(false);
        setCache({item("visible")}, {item("hidden")}, {item("far")});
    }

    // The log is emptied first, so what a test reads afterwards belongs to this show alone.
    // Without a display ID the show has to find the display by itself.
    TemporaryShowOutcome showItem(const MenuBarItem& shown, std::optional<DisplayID> displayID = std::nullopt) {
        logLines.sinceLastLook();
        auto handle = startTask(loop, manager.temporarilyShow(shown, 0, displayID, true));
        advanceAwaitingItemService(time, loop, reader.itemService(), 30s, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }
    // Reads the defaults and not the layout store, to see what was really persisted. A missing key
    // and a value that is no string dictionary both come out as an empty map.
    PendingSections storedSections() const {
        const auto value = defaults.value("MenuBarItemManager.pendingRelocations");
        return value ? LayoutStoreValues::stringDictionary(*value).value_or(PendingSections{}) : PendingSections{};
    }
    static TextDictionary returnRecord(const MenuBarItem& neighbor, const std::string& position) {
        return {{"neighbor", neighbor.tag.tagIdentifier()}, {"position", position}};
    }
    // The record of an earlier show of `shown` that the forced rehide cannot find again: its process is another.
    std::shared_ptr<TemporarilyShownItemContext> unfindableShow(MenuBarItem shown, std::int64_t failedMovesBack) {
        // The item was passed by value, so only this copy gets the other process.
        shown.sourcePID = vellPid();
        auto context = std::make_shared<TemporarilyShownItemContext>(
            shown, builtIn, MoveDestination::leftOfItem(item(std::string(kHiddenDivider))), std::nullopt,
            MenuBarSectionName::hidden);
        // This count decides whether the leftover stops a later show. With 1 it does and with 0 it
        // does not; a leftover of the very item to be shown does not stop it even with 3.
        context->rehideAttempts = failedMovesBack;
        return context;
    }
};

TEST_F(TemporaryShowTest, AShowPersistsTheWayBackThenMovesTheItemLeftOfTheRightmostEligibleItemAndClicksIt) {
    const MenuBarItem far = item("far");
    EXPECT_EQ(showItem(far), TemporaryShowOutcome::movedAndClicked);

    EXPECT_EQ(neighbours("far").second, "visible") << "left of the rightmost item, no divider";
    EXPECT_EQ(world.openMenuItem(), items.at("far"));
    const auto lines = logLines.sinceLastLook();
    const auto started = std::ranges::find(lines, "DEBUG temporarilyShow: started for " + far.logDescription());
    const auto showing = std::ranges::find(lines, "DEBUG Temporarily showing " + far.logDescription() +
                                                      " on display " + std::to_string(builtIn));
    EXPECT_LT(started, showing) << "the display taken from the item's frame";
    // A missing "showing" line would sit at end() and pass the order check above, so it needs this
    // check. A missing "started" line already fails that one.
    EXPECT_NE(showing, lines.end());
    EXPECT_THAT(lines, Not(Contains(HasSubstr("rehideTemporarilyShownItems")))) << "no earlier show to put back";
    // The same map is expected in the layout store and in the defaults, so the way back is known
    // beyond the life of the process.
    const PendingSections expected{{identifier("far"), "alwaysHidden"}};
    EXPECT_EQ(manager.layoutStore().pendingRelocations().get(), expected) << "the section the cache holds it in";
    EXPECT_EQ(storedSections(), expected);
    // The way back is kept as a neighbour and a side, not as a position on screen, so it still
    // means something after other items have moved.
    EXPECT_EQ(manager.layoutStore().pendingReturnDestinations().get(),
              (PendingReturnDestinations{
                  {identifier("far"), returnRecord(item(std::string(kAlwaysHiddenDivider)), "left")}}));
    ASSERT_EQ(manager.temporaryShows().shownItems().size(), 1u);
    EXPECT_EQ(manager.temporaryShows().shownItems().front()->originalSection, MenuBarSectionName::alwaysHidden);
}

// Each case ends before the item is moved, so all share the checks in the loop: no pending entry
// in memory or in the defaults, and "hidden" still right of the always-hidden divider.
TEST_F(TemporaryShowTest, EachEarlyEndLogsWhyAndLeavesNoPendingEntries) {
    // Title and window number are both changed, the number in the item and in its tag, so neither
    // way of finding the item on the bar can succeed.
    MenuBarItem unknown = item("hidden");
    unknown.tag.title = "gone";
    unknown.windowID = 99999;
    unknown.tag.windowID = 99999;
    struct Case {
        std::string name;
        MenuBarItem shown;
        std::function<void()> prepare;
        std::vector<std::string> lines;
    };
    // One failed move back is enough to count as stuck. The context is made outside the table
    // because its pointer is compared again after the loop.
    const auto stuck = unfindableShow(item("far"), 1);
    const std::vector<Case> cases = {
        {"the application state gone",
         item("hidden"),
         [&] { manager.useCollaborators(nullptr); },
         {"ERROR Missing AppState, so not showing " + item("hidden").logDescription()}},
        {"an item neither listed nor on a listed window",
         unknown,
         [] {},
         {"ERROR No return destination for " + unknown.logDescription() + " on display " + std::to_string(builtIn)}},
        {"another item stuck after the forced rehide, last: it stays",
         item("hidden"),
         [&] { manager.temporaryShows().recordShownItem(stuck); },
         {"ERROR temporarilyShow: aborting; 1 item(s) still stuck after force-rehide: [\"" +
              item("far").tag.description() + "\"]. Avoiding further semaphore saturation.",
          "DEBUG Running rehide timer for interval: 15.0"}},
    };
    for (const Case& c : cases) {
        c.prepare();
        // The display is given here, so that the choice of one plays no part in how these shows
        // end.
        EXPECT_EQ(showItem(c.shown, builtIn), TemporaryShowOutcome::showFailed) << c.name;
        const auto lines = logLines.sinceLastLook();
        for (const std::string& line : c.lines) EXPECT_THAT(lines, Contains(line)) << c.name;
        EXPECT_THAT(lines, Not(Contains(HasSubstr("Temporarily showing ")))) << c.name;
        EXPECT_THAT(manager.layoutStore().pendingRelocations().get(), IsEmpty()) << c.name;
        EXPECT_THAT(manager.layoutStore().pendingReturnDestinations().get(), IsEmpty()) << c.name;
        EXPECT_THAT(storedSections(), IsEmpty()) << c.name;
        EXPECT_EQ(neighbours("hidden").first, "Vell.ControlItem.AlwaysHidden") << c.name << ": not moved";
        // The first case takes the collaborators away. Without them every later show would end for
        // that reason and not for its own.
        manager.useCollaborators(managers->sharedCollaborators());
    }
    EXPECT_EQ(manager.temporaryShows().shownItems(), std::vector{stuck}) << "the stuck show stays";
}

// Both leftovers outlive the forced rehide, as neither can be found. The one of the same item is
// then removed although it failed three times, because the new show replaces it; the other stays,
// and with no failed move it does not block the show.
TEST_F(TemporaryShowTest, ASurvivingShowOfTheSameItemIsForgottenAndAnotherThatNeverFailedToGoBackDoesNotStopIt) {
    const auto sameItem = unfindableShow(item("hidden"), 3);
    const auto another = unfindableShow(item("far"), 0);
    manager.temporaryShows().recordShownItem(sameItem);
    manager.temporaryShows().recordShownItem(another);

    EXPECT_EQ(showItem(item("hidden")), TemporaryShowOutcome::movedAndClicked);

    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG rehideTemporarilyShownItems: started (force=true, isCalledFromTemporarilyShow=true)"));
    EXPECT_THAT(lines, Contains("DEBUG Removing temporarily shown item from cache: " + item("hidden").tag.description()));
    const auto contexts = manager.temporaryShows().shownItems();
    ASSERT_EQ(contexts.size(), 2u);
    EXPECT_EQ(contexts.front(), another);
    // Leftovers made by unfindableShow() carry another process, so the owner's shows that this
    // context was made by the new show. It stands last because contexts are appended.
    EXPECT_EQ(contexts.back()->sourcePID, owner) << "the new show";
    EXPECT_EQ(neighbours("hidden").second, "visible");
}

TEST_F(TemporaryShowTest, AnItemWhoseTagChangedOnTheSameWindowIsShownUnderItsNewTag) {
    MenuBarItem stale = item("hidden");
    // Only the title differs. The window number is unchanged, and through it the show gets from
    // the stale item to the one now listed.
    stale.tag.title = "hidden before";

    EXPECT_EQ(showItem(stale), TemporaryShowOutcome::movedAndClicked);

    EXPECT_THAT(logLines.sinceLastLook(), Contains("INFO temporarilyShow: re-mapped stale " + stale.logDescription() +
                                                   " to " + item("hidden").logDescription() + " via windowID"));
    EXPECT_EQ(storedSections(), (PendingSections{{identifier("hidden"), "hidden"}}))
        << "keyed by the new tag; the cache knows the stale one nowhere";
    EXPECT_EQ(manager.layoutStore().pendingReturnDestinations().get(),
              (PendingReturnDestinations{{identifier("hidden"), returnRecord(item(std::string(kHiddenDivider)), "left")}}));
    EXPECT_EQ(neighbours("hidden").second, "visible");
}

TEST_F(TemporaryShowTest, AnItemReadBeforeItsSourceProcessWasKnownIsShownAsTheBarListsItNow) {
    MenuBarItem early = item("hidden");
    // The process in the recorded context can then only come from the item as the bar lists it,
    // not from the one passed in.
    early.sourcePID.reset();

    EXPECT_EQ(showItem(early), TemporaryShowOutcome::movedAndClicked);

    EXPECT_EQ(neighbours("hidden").second, "visible");
    ASSERT_EQ(manager.temporaryShows().shownItems().size(), 1u);
    EXPECT_EQ(manager.temporaryShows().shownItems().front()->sourcePID, owner);
}

// A second display beside the built-in one, above it or below it; the items stand on the bar of the display with
// the active menu bar.
class TemporaryShowDisplayTest : public TemporaryShowTest {
protected:
    // Title and window number match nothing on the bar, so the frame stored in the item is all
    // that can tell its display. The frame is in the window server's space, like the origins of
    // the displays.
    static MenuBarItem knownByBoundsAlone(Rect bounds) {
        MenuBarItem item = itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), "gone", 99999, 0}, 42);
        item.windowID = 99999;
        item.bounds = bounds;
        return item;
    }
};

TEST_F(TemporaryShowDisplayTest, TheDisplayIsTheOneTheItemsWindowServerFrameLiesOnElseTheActiveMenuBars) {
    struct Arrangement {
        std::string name;
        Point origin;  // in the window server's space
    };
    // In this space y grows downwards, so the display above has a negative origin. The stacked
    // cases would catch a frame compared in a space where y grows upwards, since above and below
    // would change places; side by side they would not show it.
    const std::vector<Arrangement> arrangements = {
        {"side by side", {1512, 0}}, {"stacked above", {0, -800}}, {"stacked below", {0, 982}}};
    for (const Arrangement& arrangement : arrangements) {
        sim::DisplayDescription description = plainDisplay(1000);
        description.origin = arrangement.origin;
        const DisplayID external = world.attachDisplay(description);
        settle();
        // A spot 100 points in from the left end of the external bar: (1612, 0) side by side,
        // (100, -800) above and (100, 982) below.
        const Rect onExternalBar = makeRect(arrangement.origin.x + 100, arrangement.origin.y, 30, 24);

        world.setActiveMenuBarDisplay(builtIn);
        settle();
        EXPECT_EQ(manager.temporaryShows().temporaryShowDisplay(item("visible")), builtIn) << arrangement.name;
        EXPECT_EQ(manager.temporaryShows().temporaryShowDisplay(knownByBoundsAlone(onExternalBar)), external)
            << arrangement.name << ": the other display than the active menu bar's";

        // The same questions with the active menu bar on the other display. Asked in one direction
        // only, an answer that is fixed to one of the displays could pass.
        world.setActiveMenuBarDisplay(external);
        settle();
        EXPECT_EQ(manager.temporaryShows().temporaryShowDisplay(item("visible")), external) << arrangement.name;
        EXPECT_EQ(manager.temporaryShows().temporaryShowDisplay(knownByBoundsAlone(makeRect(100, 0, 30, 24))), builtIn)
            << arrangement.name << ": on the built-in display's bar";
        // The frame lies outside both displays, so the active menu bar decides. That is the
        // external one here, which tells this fallback from one to the built-in display.
        EXPECT_EQ(manager.temporaryShows().temporaryShowDisplay(knownByBoundsAlone(makeRect(-5000, 5000, 30, 24))), external)
            << arrangement.name << ": on no screen";

        // Each arrangement has to start with the built-in display alone, or the external ones
        // would pile up.
        world.detachDisplay(external);
        settle();
    }
}

// Items listed left to right, as the enumeration lists them.
TEST(TemporaryShowAnchorTest, TheIconElseFromTheRightTheFirstOtherItemThatIsNoDividerCanBeHiddenAndIsNoStandIn) {
    // Counted up by each call of the lambda, so that no two items share a window number and the
    // shown item cannot be confused with another of the same application.
    WindowID nextWindow = 1;
    const auto listed = [&](const MenuBarItemTag::Namespace& itemNamespace, const std::string& title,
                            std::optional<ProcessID> source = 42) {
        return itemWithTag({itemNamespace, title, nextWindow++, 0}, source);
    };
    const auto own = MenuBarItemTag::Namespace::ownApp();
    const auto controlCenter = MenuBarItemTag::Namespace::controlCenter();
    const auto app = MenuBarItemTag::Namespace::string("com.example.app");
    const MenuBarItem shown = listed(app, "Shown");
    const MenuBarItem icon = listed(own, "Vell.ControlItem.Visible");
    const MenuBarItem hiddenDivider = listed(own, "Vell.ControlItem.Hidden");
    const MenuBarItem alwaysHiddenDivider = listed(own, "Vell.ControlItem.AlwaysHidden");
    const MenuBarItem ownSpacer = listed(own, "Vell.Spacer.1");
    const MenuBarItem foreignSpacer = listed(app, "Other.Spacer.1");
    const MenuBarItem faceTime = listed(controlCenter, "FaceTime");
    const MenuBarItem standIn = listed(controlCenter, "Item-0");
    const MenuBarItem unresolvedSlot = listed(controlCenter, "Item-1", std::nullopt);
    const MenuBarItem plain = listed(app, "Plain");
    const MenuBarItem other = listed(app, "Other");
    struct Case {
        std::string name;
        std::vector<MenuBarItem> items;
        std::optional<std::size_t> anchor;  // its index in `items`
    };
    // The search runs from the right. In the second case indexes 3 and 2 are dividers, so "Other"
    // at 1 is taken; in the first the icon wins although "Other" stands right of it. When nothing
    // is eligible, the rightmost item but the shown one serves: index 3 of five, as the shown item
    // is at 4.
    const std::vector<Case> cases = {
        {"the icon wherever it is listed", {plain, hiddenDivider, icon, other}, 2},
        {"the rightmost eligible, the dividers passed over", {plain, other, hiddenDivider, alwaysHiddenDivider}, 1},
        {"the application's own spacer, another's passed over", {plain, ownSpacer, foreignSpacer}, 1},
        {"an item that must stay visible passed over", {plain, faceTime}, 0},
        {"a resolved stand-in passed over, an unresolved slot taken", {unresolvedSlot, standIn}, 0},
        {"never the shown item itself", {plain, shown}, 0},
        {"none eligible: the rightmost other item", {alwaysHiddenDivider, foreignSpacer, faceTime, standIn, shown}, 3},
        {"the shown item alone", {shown}, std::nullopt},
        {"an empty list", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const MenuBarItem* anchor = TemporaryShows::temporaryShowAnchor(c.items, shown);
        // Ends the test on a mismatch, so below a found anchor implies that the case has an index
        // to compare with.
        ASSERT_EQ(anchor != nullptr, c.anchor.has_value()) << c.name;
        if (anchor) {
            // Compares addresses: the result points into the list passed in, not to a copy, and is
            // valid only as long as that list is.
            EXPECT_EQ(anchor, &c.items[*c.anchor]) << c.name;
        }
    }
}

}  // namespace
}  // namespace vell::test
