/*
 * Takes a hidden item through a temporary show on a simulated menu bar: it is moved into view,
 * clicked and recorded together with the menu it opened. The tests build the handover that such a
 * show starts from, run the show on a virtual clock and compare its result with the bar, the
 * pending entries in memory and in the defaults, the list of shown items and the log. World
 * changes and injected faults make the move or the click fail at a chosen point. The last part
 * covers the pieces by themselves: forgetting a show, the two waits before a click and the choice
 * of the menu window.
 */
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "tests/Vell/ItemManager/RelocationBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
using ShowResult = MenuBarItemManager::TemporaryShowResult;
using ShowRelocations = std::map<std::string, std::string>;

// Counts the show's suspension of the person's input handling: it must end exactly once.
class ShowInputSuspensionCount final : public InputSuspension {
public:
    void disable() override { ++disables; }
    void enable() override { ++enables; }

    int disables = 0;
    int enables = 0;
};

// The bar of the relocation tests with "hidden" shown for a while: its pending entries written as a show writes
// them before its move, which goes left of "visible", and clicks made by synthetic events.
class TemporaryShowClickTest : public RelocationBarTest {
protected:
    // The fallback tests depend on this: they make clicks fail by failing the creation of events,
    // which a press through accessibility would not notice.
    TemporaryShowClickTest() { managers->settings().advanced().useAXClickDelivery.set(false); }

    // Shared by the pending entry and the handover, so that both lead back to the same place, left
    // of the hidden divider.
    TemporaryShows::ReturnRoute returnRoute() const {
        return {MoveDestination::leftOfItem(item(std::string(kHiddenDivider))),
                FallbackNeighbor{item(std::string(kAlwaysHiddenDivider)).tag, vellPid()}};
    }
    TemporaryShows::TemporaryShowHandover handover(const std::string& name, bool clickPromptly,
                                                       std::uint32_t button = 0) {
        const MenuBarItem shown = item(name);
        // Recorded before the show starts, since a failing move has to find these entries in order
        // to keep or drop them.
        manager.temporaryShows().recordPendingReturn(shown.tag, MenuBarSectionName::hidden, returnRoute().destination);
        // The frame is read while the item is still in its hidden place; a failed move is judged
        // against it. The suspension travels with the handover and has to end with it, on success
        // as on failure.
        return {.item = shown,
                .button = button,
                .displayID = builtIn,
                .clickPromptly = clickPromptly,
                .frameBeforeMove = bridging.cgsGetScreenRectForWindow(shown.windowID),
                .returnRoute = returnRoute(),
                .originalSection = MenuBarSectionName::hidden,
                .inputSuspension = InputSuspended(suspension)};
    }
    TaskHandle<ShowResult> startShow(TemporaryShows::TemporaryShowHandover shown) {
        // Throws away what the preparation logged, so that a test sees just the show's own lines.
        logLines.sinceLastLook();
        return startTask(loop, manager.temporaryShows().moveAndClickTemporarilyShownItem(std::move(shown),
                                                                        MoveDestination::leftOfItem(item("visible"))));
    }
    ShowResult show(TemporaryShows::TemporaryShowHandover shown) {
        auto handle = startShow(std::move(shown));
        // Serves the item service while virtual time passes. The limit of 30 seconds turns a show
        // that hangs into a failed expectation.
        advanceAwaitingItemService(time, loop, reader.itemService(), 30s, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }
    // Runs the show until the item has landed in the visible section, then lets `afterLanding` change the world.
    ShowResult showChangingTheWorldOnLanding(TemporaryShows::TemporaryShowHandover shown,
                                            const std::function<void()>& afterLanding) {
        auto handle = startShow(std::move(shown));
        // The second of the neighbours is the one to the right, so this holds as soon as the item
        // stands directly before "visible".
        advanceAwaitingItemService(time, loop, reader.itemService(), 30s,
                                   [&] { return neighbours("hidden").second == "visible"; });
        // Runs between the landing and the click, so that a fault set here cannot hit the events
        // of the move.
        afterLanding();
        advanceAwaitingItemService(time, loop, reader.itemService(), 30s, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }
    std::optional<ShowRelocations> storedRelocations() const {
        // Reads the saved copy and not the store's property, which lets a test tell a change in
        // memory from one that was also saved. Without a saved value the answer is nullopt.
        const auto value = defaults.value("MenuBarItemManager.pendingRelocations");
        return value ? LayoutStoreValues::stringDictionary(*value) : std::nullopt;
    }
    std::vector<std::shared_ptr<TemporarilyShownItemContext>> contexts() const {
        return manager.temporaryShows().shownItems();
    }
    std::optional<WindowInfo> openMenuWindow() const {
        for (const WindowInfo& window : WindowInfo::createWindows(bridging, bridging.cgsGetOnScreenWindowList())) {
            // Goes by the owning process as well as the window's level, since another
            // application's menu would pass the level check alone.
            if (window.ownerPID == owner && TemporarilyShownItemContext::isMenuLevelWindow(window)) return window;
        }
        return std::nullopt;
    }

    void expectClickedAndRecorded(bool clickPromptly);
    void expectFallbackClick(int failedEvents, ShowResult expected);
    void expectFailedMove(const std::function<void(TemporaryShows::TemporaryShowHandover&)>& prepare,
                          bool keptPending);

    ShowInputSuspensionCount suspension;
};

// A move into view, a click, the click's menu recorded with the show, the rehide due a second later.
void TemporaryShowClickTest::expectClickedAndRecorded(bool clickPromptly) {
    EXPECT_EQ(show(handover("hidden", clickPromptly)), ShowResult::movedAndClicked);

    // The pair is the left and the right neighbour: the item has crossed the hidden divider and
    // stands directly left of "visible".
    EXPECT_EQ(neighbours("hidden"), std::pair(std::string(kHiddenDivider), std::string("visible")));
    EXPECT_EQ(world.openMenuItem(), items.at("hidden"));
    // An assertion and not an expectation, because front() of an empty list would be undefined.
    ASSERT_EQ(contexts().size(), 1u);
    const TemporarilyShownItemContext& context = *contexts().front();
    EXPECT_TRUE(context.tag.isSameTag(item("hidden").tag));
    EXPECT_EQ(context.returnDestination.side, MoveDestination::Side::leftOfItem);
    EXPECT_EQ(context.returnDestination.targetItem().tag, item(std::string(kHiddenDivider)).tag);
    EXPECT_EQ(context.fallbackNeighbor, returnRoute().fallbackNeighbor);
    EXPECT_EQ(context.originalSection, MenuBarSectionName::hidden);
    ASSERT_TRUE(context.shownInterfaceWindow.has_value());
    // value() throws when no menu is open, so a missing menu fails the test instead of comparing
    // garbage.
    EXPECT_EQ(context.shownInterfaceWindow->windowID, openMenuWindow().value().windowID);
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG Running rehide timer for interval: 1.0"));
    EXPECT_THAT(lines, Contains("INFO Clicking " + item("hidden").logDescription() + " with left mouse button"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("ERROR "))));
    EXPECT_EQ(suspension.enables, 1);
    EXPECT_EQ(manager.layoutStore().pendingRelocations().get().count(identifier("hidden")), 1u)
        << "the rehide removes it";
}

// The prompt and the unhurried show must leave the same result behind; the lengths of their waits
// are measured in ShowArrivalWaitTest.
TEST_F(TemporaryShowClickTest, APromptShowClicksTheItemOnceItHasArrived) { expectClickedAndRecorded(true); }

TEST_F(TemporaryShowClickTest, AnUnhurriedShowClicksTheItemOnceItsFrameHasSettled) {
    expectClickedAndRecorded(false);
}

TEST_F(TemporaryShowClickTest, AnElectronItemIsPressedOnALeftClickAndClickedOnARightOne) {
    sim::ApplicationDescription chat;
    chat.bundleIdentifier = "com.example.chat";
    chat.name = "Chat";
    // The framework inside the bundle is the one sign of Electron that this application carries.
    chat.bundleFiles = {"Contents/Frameworks/Electron Framework.framework"};
    owner = world.launch(chat);
    namespaces.emplace("chat", MenuBarItemTag::Namespace::string("com.example.chat"));
    itemOwners["chat"] = owner;
    items["chat"] = addItem(owner, "chat", 35);
    settle();
    itemService.answer(windowOf(items["chat"]).number, owner);

    EXPECT_EQ(show(handover("chat", true, 0)), ShowResult::movedAndClicked);
    auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("INFO Activated " + item("chat").logDescription() + " via AX press"));
    // The press takes the place of the synthetic click, although the constructor has switched the
    // setting for accessibility clicks off.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("INFO Clicking "))));
    EXPECT_EQ(world.openMenuItem(), items.at("chat"));
    ASSERT_EQ(contexts().size(), 1u);
    EXPECT_TRUE(contexts().front()->shownInterfaceWindow.has_value()) << "the new menu window, after 100 ms";
    EXPECT_EQ(suspension.enables, 1);
}

// A synthetic click that cannot make its mouse-down fails: the first click makes one attempt, the fallback three;
// `failedEvents` mouse-downs fail after the item has landed.
void TemporaryShowClickTest::expectFallbackClick(int failedEvents, ShowResult expected) {
    // Copied before the show starts, as the expected error line needs the tag the item had then.
    const auto shown = item("hidden");
    const ShowResult result = showChangingTheWorldOnLanding(handover("hidden", false), [&] {
        // One failure uses up the first click and lets the fallback succeed at once. Four cover
        // that click and the fallback's three attempts, 1 + 3, so nothing gets through.
        world.faults().arm({.call = "events.createEvent", .kind = sim::FaultKind::errorCode, .times = failedEvents});
    });
    EXPECT_EQ(result, expected);
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("ERROR Error clicking item (first attempt): EventError.eventCreationFailure(item: " +
                                shown.tag.description() + "); attempting fallback click"));
    // Counted instead of searched for, so that the same check also shows the line to be absent
    // when the fallback works.
    const auto fallbackFailures = std::ranges::count_if(lines, [](const std::string& line) {
        return line.starts_with("ERROR Fallback click also failed for " );
    });
    EXPECT_EQ(fallbackFailures, expected == ShowResult::movedButClickFailed ? 1 : 0);
    EXPECT_THAT(lines, Contains("DEBUG Running rehide timer for interval: 1.0"));
    ASSERT_EQ(contexts().size(), 1u) << "the show is recorded whatever the click did";
    // A window can be recorded only if a click opened one, while the record itself and the rehide
    // timer do not depend on the click.
    EXPECT_EQ(contexts().front()->shownInterfaceWindow.has_value(), expected == ShowResult::movedAndClicked);
    EXPECT_EQ(suspension.enables, 1);
}

TEST_F(TemporaryShowClickTest, AFallbackClickAfterAFailedFirstOneOpensTheItem) {
    expectFallbackClick(1, ShowResult::movedAndClicked);
    EXPECT_EQ(world.openMenuItem(), items.at("hidden"));
}

TEST_F(TemporaryShowClickTest, WhenBothClicksFailTheShowStaysRecordedWithoutAWindow) {
    expectFallbackClick(4, ShowResult::movedButClickFailed);
    EXPECT_EQ(world.openMenuItem(), std::nullopt);
}

// A show whose move throws after `prepare`: the pending entries stay, the return record written again, only when
// `keptPending`.
void TemporaryShowClickTest::expectFailedMove(const std::function<void(TemporaryShows::TemporaryShowHandover&)>& prepare,
                                              bool keptPending) {
    auto shown = handover("hidden", true);
    // Kept aside because the handover is moved into the show, and because `prepare` may remove the
    // item from the bar.
    const MenuBarItem shownItem = shown.item;
    const auto returnRecord = manager.layoutStore().pendingReturnDestinations().get().at(identifier("hidden"));
    // Emptied after a copy was taken, so that a record found at the end must have been written by
    // the failing show itself.
    manager.layoutStore().pendingReturnDestinations().set({});
    // Comes after the handover is complete, so it can spoil single fields of it or change the
    // world it describes.
    prepare(shown);

    EXPECT_EQ(show(std::move(shown)), ShowResult::showFailed);

    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("ERROR Error showing item: EventError.")));
    // The system log keeps warnings at its error level.
    const std::string warning = "ERROR move() threw but item " + shownItem.logDescription() +
                                " is no longer in hidden; preserving pending rehide metadata";
    EXPECT_EQ(std::ranges::count(lines, warning), keptPending ? 1 : 0);
    // When kept, the entry names the section to return to, which is "hidden" even for a show that
    // did not know its original section.
    const ShowRelocations expectedRelocations =
        keptPending ? ShowRelocations{{identifier("hidden"), "hidden"}} : ShowRelocations{};
    EXPECT_EQ(manager.layoutStore().pendingRelocations().get(), expectedRelocations);
    // The saved copy has to follow the one in memory in both outcomes. A dropped entry leaves an
    // empty dictionary behind, not a missing value.
    EXPECT_EQ(storedRelocations(), expectedRelocations);
    PendingReturnDestinations expectedReturns;
    if (keptPending) expectedReturns[identifier("hidden")] = returnRecord;
    EXPECT_EQ(manager.layoutStore().pendingReturnDestinations().get(), expectedReturns);
    EXPECT_THAT(contexts(), IsEmpty());
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Running rehide timer"))));
    // The person's input must come back after a failed move too, and no more than once.
    EXPECT_EQ(suspension.enables, 1);
}

// The owner ignores the press, so the move throws with the item still at its earlier frame. That
// shows it never left, and no rehide is needed.
TEST_F(TemporaryShowClickTest, AFailedMoveThatLeftTheItemInPlaceForgetsItsPendingEntries) {
    expectFailedMove([&](auto&) { world.setOwnerBehaviour(owner, sim::OwnerBehaviour::ignoresPress); }, false);
}

TEST_F(TemporaryShowClickTest, AFailedMoveKeepsThePendingEntriesWhenTheFrameBeforeWasUnknown) {
    expectFailedMove(
        [&](auto& shown) {
            world.setOwnerBehaviour(owner, sim::OwnerBehaviour::ignoresPress);
            // The item stays in place here as well, but without an earlier frame this cannot be
            // told. The entries are kept, since an item that did move would otherwise have no way
            // back.
            shown.frameBeforeMove.reset();
        },
        true);
}

TEST_F(TemporaryShowClickTest, AFailedMoveKeepsThePendingEntriesWhenTheItemIsGoneAndTellsAnUnknownSectionAsHidden) {
    expectFailedMove(
        [&](auto& shown) {
            // Removed after the handover was made, so the show starts out with an item whose
            // window no longer exists.
            world.removeStatusItem(items.at("hidden"));
            settle();
            // With the section unknown, the warning and the kept relocation both fall back to
            // "hidden".
            shown.originalSection.reset();
        },
        true);
}

TEST_F(TemporaryShowClickTest, ForgettingAShowRemovesEveryRecordOfTheTagAndThePendingReturnWithItsRelocation) {
    const MenuBarItem shown = item("hidden");
    const auto record = [&] {
        return std::make_shared<TemporarilyShownItemContext>(shown, builtIn, returnRoute().destination, std::nullopt,
                                                             MenuBarSectionName::hidden);
    };
    const auto other = std::make_shared<TemporarilyShownItemContext>(
        item("far"), builtIn, returnRoute().destination, std::nullopt, MenuBarSectionName::alwaysHidden);
    MenuBarItem sameOnNewWindow = shown;
    // The same tag on another window, as after an item was made anew. It has to be removed too, so
    // the match must not depend on the window ID.
    sameOnNewWindow.tag.windowID = *sameOnNewWindow.tag.windowID + 100;
    manager.temporaryShows().recordShownItem(record());
    manager.temporaryShows().recordShownItem(other);
    manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
        sameOnNewWindow, builtIn, returnRoute().destination, std::nullopt, MenuBarSectionName::hidden));
    manager.temporaryShows().recordPendingReturn(shown.tag, MenuBarSectionName::hidden, returnRoute().destination);
    logLines.sinceLastLook();

    manager.removeTemporarilyShownItem(shown.tag);

    // Compares the shared pointers, so it is the very record of the other item that has to be
    // left.
    EXPECT_EQ(contexts(), std::vector{other});
    const std::string line = "DEBUG Removing temporarily shown item from cache: " + shown.tag.description();
    // Three records were added and two of them match the tag, which gives one line for each
    // removed record.
    EXPECT_EQ(logLines.sinceLastLook(), (std::vector<std::string>{line, line}));
    EXPECT_THAT(manager.layoutStore().pendingRelocations().get(), IsEmpty());
    EXPECT_THAT(manager.layoutStore().pendingReturnDestinations().get(), IsEmpty());
    EXPECT_EQ(storedRelocations(), ShowRelocations{});

    // Without a pending relocation, the pending return stays and nothing is saved.
    manager.temporaryShows().recordPendingReturn(shown.tag, MenuBarSectionName::hidden, returnRoute().destination);
    // Clears the property alone. The saved copy still holds the entry that recordPendingReturn()
    // wrote just before, and finding it there afterwards shows that the second removal saved
    // nothing.
    manager.layoutStore().pendingRelocations().set({});
    manager.removeTemporarilyShownItem(shown.tag);
    EXPECT_EQ(manager.layoutStore().pendingReturnDestinations().get().size(), 1u);
    EXPECT_EQ(storedRelocations(), (ShowRelocations{{identifier("hidden"), "hidden"}})) << "not saved again";
}

// When a wait ends, on the loop's virtual clock, while the item's window does what `change` makes it do.
class ShowArrivalWaitTest : public TemporaryShowClickTest {
protected:
    // Steps the clock by one millisecond at a time, calling `change` before each step, and gives
    // up after a second. The result is virtual time, so the tests can compare it exactly.
    Duration timeToFinish(Task<void> wait, const std::function<void(Duration)>& change = {}) {
        auto handle = startTask(loop, std::move(wait));
        const ContinuousInstant start = ContinuousClock::now();
        // Lets the wait run up to its first sleep before the clock moves, so that its polls are
        // counted from the start.
        settle();
        for (Duration waited{}; !handle.isFinished() && waited < 1s; waited += 1ms) {
            if (change) change(waited);
            time.advance(1ms);
        }
        EXPECT_TRUE(handle.isFinished());
        return ContinuousClock::now() - start;
    }
    void resize(double length) { world.setLength(items.at("hidden"), length); }
};

// The item itself never moves. The test varies the old frame it hands over instead, which looks
// the same to the wait.
TEST_F(ShowArrivalWaitTest, ThePromptWaitEndsAtTheFirstPollAwayFromTheOldOriginElseAfter150Milliseconds) {
    const Rect before = frameOf(items.at("hidden"));
    EXPECT_EQ(timeToFinish(manager.temporaryShows().waitForItemToLeave(item("hidden"), before)), 150ms) << "still in place";
    Rect resized = before;
    resized.size.width += 20;
    // Only the origin counts: a frame 20 points wider at the same place is still "not yet moved",
    // and the wait runs to its limit.
    EXPECT_EQ(timeToFinish(manager.temporaryShows().waitForItemToLeave(item("hidden"), resized)), 150ms) << "only the size differs";
    Rect elsewhere = before;
    elsewhere.origin.x += 100;
    // The origin differs at once, yet the wait takes 15 milliseconds, because it sleeps before its
    // first look.
    EXPECT_EQ(timeToFinish(manager.temporaryShows().waitForItemToLeave(item("hidden"), elsewhere)), 15ms) << "away at the first poll";
}

TEST_F(ShowArrivalWaitTest, TheSettleWaitEndsAtTwoEqualReadingsElseAtTheFirstCheckAfter250Milliseconds) {
    // One reading at the start and an equal one 20 milliseconds later are enough.
    EXPECT_EQ(timeToFinish(manager.temporaryShows().waitForItemFrameToSettle(item("hidden"))), 20ms) << "steady";
    EXPECT_EQ(timeToFinish(manager.temporaryShows().waitForItemFrameToSettle(item("hidden")),
                           [&](Duration waited) {
                               // The count is in nanoseconds. The length changes at 10, 30, 50
                               // milliseconds and so on, halfway between the readings at 0, 20,
                               // 40: it becomes 31, then 33, then 35, so no two readings in a row
                               // agree. The check at 240 is still within the limit of 250, and the
                               // one at 260 ends the wait.
                               if (waited.count() % 20'000'000 == 10'000'000) resize(30 + double(waited / 10ms));
                           }),
              260ms)
        << "never settling";
    MenuBarItem gone = item("hidden");
    // No window has this ID. Two failed readings must not pass for two equal ones, so the wait
    // goes on to its limit.
    gone.windowID = 9999;
    EXPECT_EQ(timeToFinish(manager.temporaryShows().waitForItemFrameToSettle(gone)), 260ms) << "unreadable";
}

TEST_F(TemporaryShowClickTest, TheInterfaceWindowIsTheFirstMenuOfTheItemsProcessesElseTheFirstTallOne) {
    // The windows differ in ID, process, level and height; place and width are the same
    // throughout, so they cannot decide a case.
    const auto window = [](WindowID windowID, ProcessID pid, WindowLevel layer, double height) {
        WindowInfo info;
        info.windowID = windowID;
        info.ownerPID = pid;
        info.layer = layer;
        info.bounds = makeRect(100, 40, 200, height);
        return info;
    };
    struct Case {
        std::string name;
        std::vector<WindowInfo> candidates;
        std::optional<WindowID> chosen;
    };
    // A menu wins over an earlier tall window, whatever its own height: one 10 points high, a
    // level below popUpMenu, is still chosen. Without a menu the height decides, and 41 is tall
    // enough where 40 is not.
    const std::vector<Case> cases = {
        {"a tall window before a menu", {window(1, 7, windowLevels::normal, 300), window(2, 7, windowLevels::popUpMenu, 20)}, 2},
        {"another process's menu", {window(1, 8, windowLevels::popUpMenu, 300), window(2, 7, windowLevels::normal, 41)}, 2},
        {"only low windows", {window(1, 7, windowLevels::normal, 40), window(2, 7, windowLevels::status, 24)}, std::nullopt},
        {"the first of two menus", {window(3, 7, windowLevels::popUpMenu - 1, 10), window(2, 7, windowLevels::popUpMenu, 300)}, 3},
        {"none", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Windows of processes other than 7 and 9 are passed over, even a menu 300 points high
        // that belongs to process 8.
        const auto chosen = TemporaryShows::interfaceWindow(c.candidates, {7, 9});
        EXPECT_EQ(chosen ? std::optional(chosen->windowID) : std::nullopt, c.chosen) << c.name;
    }
}

}  // namespace
}  // namespace vell::test
