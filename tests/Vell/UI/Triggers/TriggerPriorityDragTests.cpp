/*
 * Checks how dragging a trigger's row reorders the triggers, first through the rows' drop
 * delegates alone, then through the object that owns a drag's state. The delegate tests feed
 * hand-written sequences of enter, update, exit and drop, and keep the dragged id and the drop
 * line in local variables that the delegates reach through getter and setter pairs. The later
 * tests make a drag provider while a simulated mouse button is held, advance virtual time and look
 * at which state the drag's clean-up task left. Order matters there: the button has to be held
 * before the provider is made, or the task finds the buttons up and ends the drag at once.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/UI/Layout/LayoutBarDragType.h"
#include "Vell/UI/Triggers/TriggerPriorityDrag.h"
#include "Vell/UI/Triggers/TriggerPriorityDragType.h"
#include "Vell/UI/Triggers/TriggerPriorityDropDelegate.h"
#include "Vell/UI/Triggers/TriggersPaneModel.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/DragDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"

#include <gmock/gmock.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using Placement = TriggerDropIndicatorPlacement;

// Three triggers A, B and C in that order on a triggers manager that stores nothing, on a simulated Mac in virtual
// time, whose person's hands the tests set.
class TriggerPriorityDragTest : public sim::test::SimulatedMacTest {
protected:
    // Ids are random, so the map from letter to id is what lets the tests name a trigger. The
    // letter is also the trigger's name, which order() reads back.
    TriggerPriorityDragTest() {
        for (const char* name : {"A", "B", "C"}) {
            MenuBarItemTrigger trigger = TriggersPaneModel::freshTrigger(UUID::random());
            trigger.name = name;
            manager->addTrigger(trigger);
            ids.emplace(name, trigger.id);
        }
    }
    ~TriggerPriorityDragTest() override {
        // A clean-up task still waiting ends once the hands are free.
        world.releaseEverything();
        // The clock has to move for a waiting task to look at the buttons again, and it does so
        // here while the manager still exists.
        time.advance(1s);
        manager.reset();
        // Runs after the manager is gone, but while the simulated platform of the base class is
        // still alive, so that work left on the clock comes due before the simulation is torn
        // down.
        time.advance(1h);
    }

    // Joins the names without a separator, so "BCA" tells both the order and that no trigger was
    // lost or doubled.
    std::string order() const {
        std::string names;
        for (const MenuBarItemTrigger& trigger : manager->triggers().get()) names += trigger.name;
        return names;
    }
    static DraggingInfo dragOf(const QString& type) { return {.type = type}; }

    // A drag's provider draws its card, which needs the application whether or not another test made it first.
    QApplication& application = offscreenApplication();
    // Declared before the manager, which is built from these defaults. Members are constructed in
    // this order and destroyed in reverse.
    FreshStandardDefaults standardDefaults;
    std::unique_ptr<MenuBarItemTriggersManager> manager = std::make_unique<MenuBarItemTriggersManager>(
        SystemStateMonitor::Dependencies::of(platform), standardDefaults.defaults(), false);
    std::map<std::string, UUID> ids;
};

// What the framework reports to the rows' delegates during one drag, and what it leaves behind.
struct DropStep {
    enum class Kind { enter, update, exit, drop } kind;
    // The letter of the row reported to, a key of the fixture's ids.
    const char* row;
    // A drag of the layout editor's type instead of the trigger-priority type.
    bool foreign = false;
};

TEST_F(TriggerPriorityDragTest, TheRowsDelegatesShowWhereTheDraggedTriggerLandsAndMoveItThereOnTheDrop) {
    using Kind = DropStep::Kind;
    struct Expected {
        // The row that carries the line and the side it shows on; empty when no line may be left.
        std::optional<std::pair<const char*, Placement>> indicator;
        std::string order;
        // Still the dragged one afterwards.
        bool stillDragging = false;
        // What the updates answered and the drops returned, in order.
        std::vector<Qt::DropAction> proposals = {};
        std::vector<bool> drops = {};
    };
    struct Case {
        const char* what;
        const char* dragged;  // none: no drag of the pane's
        std::vector<DropStep> steps;
        Expected expected;
    };
    // The line's side follows the direction of the drag. A (position 0) over C (position 2) shows
    // it below C and the drop gives BCA; C over A shows it above A and the drop gives CAB. Fields
    // of Expected that a case leaves out keep their defaults, so a case without updates or drops
    // expects those lists to be empty.
    const std::vector<Case> cases = {
        {"the first onto the third", "A", {{Kind::enter, "C"}, {Kind::update, "C"}},
         {std::pair{"C", Placement::below}, "ABC", true, {Qt::MoveAction}}},
        {"the first dropped on the third lands after it", "A", {{Kind::enter, "C"}, {Kind::drop, "C"}},
         {std::nullopt, "BCA", false, {}, {true}}},
        {"the third onto the first", "C", {{Kind::enter, "A"}}, {std::pair{"A", Placement::above}, "ABC", true}},
        {"the third dropped on the first lands before it", "C", {{Kind::enter, "A"}, {Kind::drop, "A"}},
         {std::nullopt, "CAB", false, {}, {true}}},
        {"its own row shows nothing and takes no drop", "B", {{Kind::enter, "B"}, {Kind::drop, "B"}},
         {std::nullopt, "ABC", false, {}, {false}}},
        {"its own row keeps the line of the row before", "A", {{Kind::enter, "B"}, {Kind::enter, "A"}},
         {std::pair{"B", Placement::below}, "ABC", true}},
        {"leaving the row takes its line away", "A", {{Kind::enter, "C"}, {Kind::exit, "C"}},
         {std::nullopt, "ABC", true}},
        {"an exit reported after the next row's entry keeps the new line", "A",
         {{Kind::enter, "B"}, {Kind::enter, "C"}, {Kind::exit, "B"}}, {std::pair{"C", Placement::below}, "ABC", true}},
        {"a foreign drag shows nothing, is cancelled and refused", "A",
         {{Kind::enter, "C", true}, {Kind::update, "C", true}, {Kind::drop, "C", true}},
         {std::nullopt, "ABC", true, {Qt::IgnoreAction}, {false}}},
        {"a foreign drop leaves the line of the pane's drag", "A", {{Kind::enter, "C"}, {Kind::drop, "C", true}},
         {std::pair{"C", Placement::below}, "ABC", true, {}, {false}}},
        {"a drag not begun in the pane shows nothing and is refused", nullptr,
         {{Kind::enter, "C"}, {Kind::update, "C"}, {Kind::drop, "C"}}, {std::nullopt, "ABC", false, {Qt::MoveAction}, {false}}},
    };
    for (const Case& c : cases) {
        // A drop in the case before may have changed the order, so the list is emptied and rebuilt
        // with the same ids.
        manager->setTriggers({});
        for (const char* name : {"A", "B", "C"}) {
            MenuBarItemTrigger trigger = TriggersPaneModel::freshTrigger(ids.at(name));
            trigger.name = name;
            manager->addTrigger(trigger);
        }
        std::optional<UUID> dragged = c.dragged ? std::optional(ids.at(c.dragged)) : std::nullopt;
        std::optional<TriggerDropIndicator> indicator;
        // The getters and setters capture the locals by reference. That carries the dragged id and
        // the line from one report to the next although no delegate lives longer than one step.
        const auto delegateOf = [&](const char* row) {
            return TriggerPriorityDropDelegate(ids.at(row), *manager,
                                               {[&] { return dragged; }, [&](std::optional<UUID> id) { dragged = id; }},
                                               {[&] { return indicator; },
                                                [&](std::optional<TriggerDropIndicator> line) { indicator = line; }});
        };
        std::vector<Qt::DropAction> proposals;
        std::vector<bool> drops;
        for (const DropStep& step : c.steps) {
            // Made anew for each report, as each rendering makes them.
            TriggerPriorityDropDelegate delegate = delegateOf(step.row);
            const DraggingInfo info = dragOf(step.foreign ? layoutBarItemDragType() : triggerPriorityDragType());
            switch (step.kind) {
                case Kind::enter: delegate.dropEntered(info); break;
                // The answer goes by the drag's type, not by whether a trigger is being dragged:
                // in the last case nothing is dragged and the update still answers with a move,
                // while the drop after it returns false.
                case Kind::update: proposals.push_back(delegate.dropUpdated(info)); break;
                case Kind::exit: delegate.dropExited(info); break;
                // Two refusals differ in what they leave. A drop on the trigger's own row returns
                // false but ends the drag, while a drop of the foreign type returns false and
                // touches neither the dragged id nor the line.
                case Kind::drop: drops.push_back(delegate.performDrop(info)); break;
            }
        }
        // The table names rows by letter because the ids exist only at run time; here the letter
        // becomes the id that the delegate stored.
        const std::optional<TriggerDropIndicator> expectedIndicator =
            c.expected.indicator ? std::optional(TriggerDropIndicator{ids.at(c.expected.indicator->first),
                                                                      c.expected.indicator->second})
                                 : std::nullopt;
        EXPECT_EQ(indicator, expectedIndicator) << c.what;
        EXPECT_EQ(order(), c.expected.order) << c.what;
        EXPECT_EQ(dragged.has_value(), c.expected.stillDragging) << c.what;
        EXPECT_EQ(proposals, c.expected.proposals) << c.what;
        EXPECT_EQ(drops, c.expected.drops) << c.what;
    }
}

TEST_F(TriggerPriorityDragTest, ADropWhoseTriggersWentMovesNothingAndEndsTheDrag) {
    std::optional<UUID> dragged = ids.at("A");
    // The line is set beforehand, so the entry below has to clear it actively; merely not setting
    // a new one would fail the check.
    std::optional<TriggerDropIndicator> indicator = TriggerDropIndicator{ids.at("C"), Placement::below};
    TriggerPriorityDropDelegate delegate(ids.at("C"), *manager,
                                         {[&] { return dragged; }, [&](std::optional<UUID> id) { dragged = id; }},
                                         {[&] { return indicator; },
                                          [&](std::optional<TriggerDropIndicator> line) { indicator = line; }});
    // Removed after the drag began, so the dragged id no longer names a trigger in the manager
    // when the delegate looks it up.
    manager->removeTrigger(ids.at("A"));
    delegate.dropEntered(dragOf(triggerPriorityDragType()));
    EXPECT_EQ(indicator, std::nullopt) << "the dragged trigger is gone";
    delegate.performDrop(dragOf(triggerPriorityDragType()));
    EXPECT_EQ(order(), "BC");
    EXPECT_EQ(dragged, std::nullopt);
}

TEST_F(TriggerPriorityDragTest, ADragCarriesTheTriggerIdsUpperCaseTextUnderTheApplicationsOwnType) {
    TriggerPriorityDrag drag(platform.events(), loop);
    // Held so that the drag still counts as in the person's hand when its id is read below.
    world.holdButton(0);
    const DraggingItem item = drag.makeDragProvider(ids.at("B"));
    EXPECT_EQ(item.type, "com.dravik.Vell.trigger-priority");
    // A UUID's text is 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(item.data.size(), 36);
    EXPECT_EQ(item.data.toStdString(), ids.at("B").string());
    EXPECT_EQ(item.data, item.data.toUpper());
    EXPECT_EQ(drag.draggedTriggerID().get(), ids.at("B"));
}

// The clean-up task looks at the buttons every 0.1 s and clears the dragged id and the drop line
// at the first look that finds none held. With no button held at the start that is the very first
// look, so settling is enough and no time has to pass.
TEST_F(TriggerPriorityDragTest, ADragNoRowTookEndsWithinATenthOfASecondOfTheButtonsRelease) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> held;
    };
    // Button 31 stands for the upper end of the range that is checked; holding it alone must keep
    // the drag alive just as the primary button does.
    for (const Case& c : {Case{"the buttons are up at once", std::nullopt}, Case{"the primary button", 0},
                          Case{"the last button looked at", 31}}) {
        TriggerPriorityDrag drag(platform.events(), loop);
        if (c.held) world.holdButton(*c.held);
        drag.makeDragProvider(ids.at("A"));
        drag.dropIndicatorBinding().set(TriggerDropIndicator{ids.at("C"), Placement::below});
        settle();
        if (c.held) {
            // Two seconds are a whole number of 0.1 s steps, so a look has just taken place when
            // the button is released. The next one is due 100 ms later: after 99 ms the drag still
            // stands, one more millisecond ends it.
            time.advance(2s);
            EXPECT_EQ(drag.draggedTriggerID().get(), ids.at("A")) << c.what;
            EXPECT_TRUE(drag.dropIndicator().get()) << c.what;
            world.releaseButton(*c.held);
            time.advance(99ms);
            EXPECT_EQ(drag.draggedTriggerID().get(), ids.at("A")) << c.what << ": the next look is 0.1 s after the last";
            time.advance(1ms);
        }
        EXPECT_EQ(drag.draggedTriggerID().get(), std::nullopt) << c.what;
        EXPECT_EQ(drag.dropIndicator().get(), std::nullopt) << c.what;
    }
}

// The window server lets the buttons go as the release comes in; a busy application handles the release, and with
// it the drop, later. The drag is not ended under the drop waiting in the queue.
TEST_F(TriggerPriorityDragTest, ADragWhoseSessionStillRunsOutlastsTheButtonsRelease) {
    // The least a source must provide for a session to begin; it allows a move and ignores the
    // reports.
    struct RowSource final : DraggingSource {
        Qt::DropActions draggingSourceOperations(bool) const override { return Qt::MoveAction; }
        void draggingSessionWillBegin(QPoint) override {}
        void draggingSessionEnded(QPoint, Qt::DropAction) override {}
    } rowSource;
    QWidget row;
    test::DragDriver hand;
    TriggerPriorityDrag drag(platform.events(), loop);
    world.holdButton(0);
    beginDraggingSession(drag.makeDragProvider(ids.at("A")), row, rowSource, {});
    world.releaseButton(0);
    // Enough for about ten looks with the buttons up. The dragged id survives them because the
    // session has not ended yet.
    time.advance(1s);
    EXPECT_EQ(drag.draggedTriggerID().get(), ids.at("A"));

    // With the session over and the buttons up, the next look, at most 0.1 s away, ends the drag.
    hand.cancel();
    time.advance(100ms);
    EXPECT_EQ(drag.draggedTriggerID().get(), std::nullopt);
}

TEST_F(TriggerPriorityDragTest, TheCleanUpEndsOnlyItsOwnDragAndANewDragCancelsTheOneBefore) {
    struct Case {
        const char* what;
        std::function<void(TriggerPriorityDrag&)> meanwhile;
        // The letter of the trigger still dragged at the end, or empty when the state must stay
        // cleared.
        std::optional<const char*> draggedAfter;
    };
    const std::vector<Case> cases = {
        {"a drop ended the drag", [](TriggerPriorityDrag& drag) { drag.draggedTriggerIDBinding().set(std::nullopt); },
         std::nullopt},
        {"another drag holds the state",
         [this](TriggerPriorityDrag& drag) { drag.draggedTriggerIDBinding().set(ids.at("B")); }, "B"},
        // Were the first drag's task still running, it would end A's drag once the buttons are up.
        {"a second drag began",
         [this](TriggerPriorityDrag& drag) {
             // The second provider cancels A's task and starts one for B. Setting the state back
             // to A then separates the two: B's task finds an id that is not its own and leaves
             // it, so only a surviving task of A could clear it.
             drag.makeDragProvider(ids.at("B"));
             drag.draggedTriggerIDBinding().set(ids.at("A"));
         },
         "A"},
    };
    for (const Case& c : cases) {
        TriggerPriorityDrag drag(platform.events(), loop);
        world.holdButton(0);
        drag.makeDragProvider(ids.at("A"));
        // Falls between the looks at 200 ms and 300 ms, so the state changes while the task is
        // waiting.
        time.advance(250ms);
        c.meanwhile(drag);
        world.releaseButton(0);
        time.advance(1s);
        const std::optional<UUID> expected =
            c.draggedAfter ? std::optional(ids.at(*c.draggedAfter)) : std::nullopt;
        EXPECT_EQ(drag.draggedTriggerID().get(), expected) << c.what;
    }
}

TEST_F(TriggerPriorityDragTest, TheCleanUpOutlivesThePaneAndEndsWithoutEffect) {
    auto drag = std::make_unique<TriggerPriorityDrag>(platform.events(), loop);
    world.holdButton(0);
    drag->makeDragProvider(ids.at("A"));
    time.advance(300ms);
    drag.reset();
    // The button is still held, so the task goes on looking for three more rounds after its drag
    // object was destroyed; only the release below lets it finish. It must not reach into the
    // destroyed object on the way.
    time.advance(300ms);
    world.releaseButton(0);
    time.advance(1s);
    EXPECT_EQ(order(), "ABC");
}

}  // namespace
}  // namespace vell::test
