/*
 * Drives the whole triggers pane as a person would, by clicking buttons, typing, choosing from
 * menus and dragging rows, and compares the triggers in the manager with what the widgets show. A
 * change runs from a widget to the manager and back to the rows, and settleViews lets the views
 * catch up before they are read. Views may be rebuilt on the way, so the tests look up a row or
 * control again unless they mean to show that it was kept. In the drag tests the mouse events sent
 * to the widgets and the buttons held in the simulated world are separate, and both have to be
 * set.
 */
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Layout/LayoutBarDragType.h"
#include "Vell/UI/Triggers/CommitTextField.h"
#include "Vell/UI/Triggers/TriggerDragOutline.h"
#include "Vell/UI/Triggers/TriggerDropLine.h"
#include "Vell/UI/Triggers/TriggerRowDragging.h"
#include "tests/Support/DragDriver.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Vell/UI/Support/TriggersPaneFixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Section = MenuBarSectionName;

// The identifier follows from the name, so trigger A aims at com.example:A. The other fields are
// those of a freshly added trigger.
MenuBarItemTrigger namedTrigger(const char* name) {
    MenuBarItemTrigger trigger = TriggersPaneModel::freshTrigger(UUID::random());
    trigger.name = name;
    trigger.itemIdentifier = std::string("com.example:") + name;
    return trigger;
}

class TriggersPaneTest : public TriggersPaneFixture {
protected:
    std::vector<std::string> names() const {
        std::vector<std::string> shown;
        for (const MenuBarItemTrigger& trigger : manager->triggers().get()) shown.push_back(trigger.name);
        return shown;
    }
    // Read from the row widgets and not from the manager, so it shows that the numbers were
    // renewed after a row was added or moved.
    std::vector<std::string> priorityTexts() const {
        std::vector<std::string> texts;
        for (TriggerRow* row : pane->rows()) texts.push_back(row->priorityLabel()->text().toStdString());
        return texts;
    }
};

TEST_F(TriggersPaneTest, AddTriggerAppendsTheDefaultTriggerAimedAtTheFirstItemOptionOrAtNone) {
    showPane();
    EXPECT_TRUE(pane->emptyState()->isVisible());
    EXPECT_FALSE(pane->triggerList()->isVisible());

    pane->addTriggerButton()->click();
    settleViews();
    ASSERT_EQ(manager->triggers().get().size(), 1u);
    MenuBarItemTrigger added = manager->triggers().get().front();
    // The id is random, so the expected trigger borrows it from the added one and the comparison
    // covers the remaining fields.
    MenuBarItemTrigger expected = TriggersPaneModel::freshTrigger(added.id);
    EXPECT_EQ(added, expected) << "no item options yet: an empty target";
    EXPECT_EQ(added.condition, (TriggerCondition{cnd::BatteryBelow{20}}));
    EXPECT_EQ(added.hideSection, Section::hidden);
    EXPECT_FALSE(pane->emptyState()->isVisible());
    EXPECT_TRUE(pane->triggerList()->isVisible());

    fillItems({{"Z", "Zed"}, {"A", "apple"}});
    // The item cache's changes are collected for 150 ms: one millisecond earlier there are still
    // no options, at 150 ms both are there.
    time.advance(149ms);
    settleViews();
    EXPECT_TRUE(pane->model().itemOptions().get().empty()) << "the cache's changes are debounced";
    time.advance(1ms);
    settleViews();
    ASSERT_EQ(pane->model().itemOptions().get().size(), 2u);

    pane->addTriggerButton()->click();
    settleViews();
    ASSERT_EQ(manager->triggers().get().size(), 2u);
    added = manager->triggers().get().back();
    // The item named apple is first although it was filled in second. A plain byte comparison of
    // the names would put Zed before it, since capital letters sort before small ones.
    EXPECT_EQ(added.itemIdentifier, "com.example:A");
    EXPECT_EQ(added.itemDisplayName, "apple");
    EXPECT_EQ(added.itemBaseIdentifier, "com.example:A");
    EXPECT_THAT(priorityTexts(), ElementsAre("1", "2"));
}

TEST_F(TriggersPaneTest, MovesSwapNeighboursKeepingTheirRowsAndDeleteRemovesAtOnce) {
    for (const char* name : {"A", "B", "C"}) manager->addTrigger(namedTrigger(name));
    showPane();
    ASSERT_EQ(pane->rows().size(), 3u);
    // The ends of the list have no neighbour to swap with, so the first row cannot move up nor the
    // last one down.
    EXPECT_FALSE(row(0).moveUpButton()->isEnabled());
    EXPECT_TRUE(row(0).moveDownButton()->isEnabled());
    EXPECT_FALSE(row(2).moveDownButton()->isEnabled());
    // Kept to compare by address later: a move has to carry the row widget along, not build a new
    // one in its place.
    TriggerRow* first = &row(0);

    first->moveDownButton()->click();
    settleViews();
    EXPECT_THAT(names(), ElementsAre("B", "A", "C"));
    EXPECT_EQ(&row(1), first) << "the row moved with its trigger";
    EXPECT_THAT(priorityTexts(), ElementsAre("1", "2", "3"));
    EXPECT_TRUE(first->moveUpButton()->isEnabled());

    // The order is B, A, C here, so the last row is C and swaps with A.
    row(2).moveUpButton()->click();
    settleViews();
    EXPECT_THAT(names(), ElementsAre("B", "C", "A"));

    for (int left = 3; left > 0; --left) {
        // The front row is fetched anew in each round, because the deletion before it moved the
        // next trigger to the front.
        row(0).deleteButton()->click();
        settleViews();
    }
    EXPECT_TRUE(manager->triggers().get().empty());
    EXPECT_TRUE(pane->emptyState()->isVisible()) << "deleting the last brings the empty state back";
}

TEST_F(TriggersPaneTest, TheCompactListCollapsesRowsUntilOpenedOneByOneAndForgetsThatWhenExpanded) {
    for (const char* name : {"A", "B"}) manager->addTrigger(namedTrigger(name));
    showPane();
    EXPECT_FALSE(row(0).collapseButton()->isVisible()) << "no collapsing in the expanded list";
    EXPECT_NE(row(0).body(), nullptr);

    pane->displayModeButton(TriggerListDisplayMode::compact)->click();
    settleViews();
    // A collapsed row has no body at all, rather than a hidden one, so callers have to expect null
    // here.
    for (TriggerRow* each : pane->rows()) {
        EXPECT_EQ(each->body(), nullptr);
        EXPECT_TRUE(each->collapseButton()->isVisible());
        EXPECT_EQ(each->collapseButton()->toolTip(), "Expand trigger");
    }
    row(1).collapseButton()->click();
    settleViews();
    EXPECT_NE(row(1).body(), nullptr);
    EXPECT_EQ(row(1).collapseButton()->toolTip(), "Collapse trigger");
    EXPECT_EQ(row(0).body(), nullptr);

    // Row 1 is open at this point, and the new row still starts collapsed, since opening is
    // remembered for each row by itself.
    pane->addTriggerButton()->click();
    settleViews();
    EXPECT_EQ(row(2).body(), nullptr) << "a trigger added to the compact list shows collapsed";

    pane->displayModeButton(TriggerListDisplayMode::expanded)->click();
    settleViews();
    // Back in the compact list after a visit to the expanded one. Row 1 had been opened by hand
    // before, and that must not come back.
    pane->displayModeButton(TriggerListDisplayMode::compact)->click();
    settleViews();
    EXPECT_EQ(row(1).body(), nullptr) << "the opened row was forgotten";
}

TEST_F(TriggersPaneTest, ANameTypedIsStoredOnceOnReturnOrWhenThePanesEmptySpaceIsClicked) {
    manager->addTrigger(namedTrigger(""));
    showPane();
    int writes = 0;
    // Held in a named variable so that the observer stays subscribed for the whole test. The count
    // of zero after the typing shows that neither subscribing nor a single key press reports a
    // change.
    const Subscription counting = manager->triggers().observe([&](const auto&) { ++writes; });
    CommitTextField* field = row(0).nameField();
    EXPECT_EQ(field->placeholderText().toStdString(), "Battery is below 20%") << "the summary as its prompt";

    field->setFocus(Qt::MouseFocusReason);
    // The model knows the focused field by a text made of the kind of field and the trigger's id,
    // so it can tell the name fields of different rows apart.
    EXPECT_EQ(pane->model().focus().get(), "name-" + manager->triggers().get().front().id.string());
    QTest::keyClicks(field, "Work");
    EXPECT_EQ(writes, 0);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_THAT(names(), ElementsAre("Work"));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(pane->model().focus().get(), std::nullopt);

    // Focus by the Tab key makes a Qt line edit select its text, and typing would then replace it.
    // With the mouse as the reason " Day" is added to "Work".
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, " Day");
    // Four pixels in from the lower right corner, where the pane has no row under the pointer. The
    // click has to commit the text although no Return was pressed.
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(pane->width() - 4, pane->height() - 4));
    settleViews();
    EXPECT_THAT(names(), ElementsAre("Work Day"));
    EXPECT_FALSE(field->hasFocus()) << "the field let go of the keyboard on the next turn";
}

TEST_F(TriggersPaneTest, ABindingOfAGoneTriggerReadsAFreshOneAndNeverBringsItBack) {
    manager->addTrigger(namedTrigger("A"));
    showPane();
    const UUID id = manager->triggers().get().front().id;
    // The binding holds on to the id and looks the trigger up when used, so it stays usable after
    // the trigger is gone.
    const ViewBinding<MenuBarItemTrigger> trigger = pane->model().triggerBinding(id);
    manager->removeTrigger(id);
    EXPECT_EQ(trigger.get(), TriggersPaneModel::freshTrigger(id));
    MenuBarItemTrigger renamed = trigger.get();
    renamed.name = "Back";
    // The write finds no trigger with this id and is dropped. An editor that commits late thus
    // cannot add a deleted trigger again.
    trigger.set(renamed);
    EXPECT_TRUE(manager->triggers().get().empty());
}

TEST_F(TriggersPaneTest, TheHeaderShowsTheLiveStatusAndTheSwitchWritesWhetherTheTriggerIsOn) {
    manager->addTrigger(namedTrigger("A"));
    showPane();
    EXPECT_EQ(row(0).statusText()->text(), "Idle");
    row(0).enabledSwitch()->click();
    settleViews();
    EXPECT_FALSE(manager->triggers().get().front().isEnabled);
    // Turning the trigger off changes the stored trigger first; the status text, its tooltip and
    // the switch follow from that.
    EXPECT_EQ(row(0).statusText()->text(), "Off");
    EXPECT_EQ(row(0).status()->toolTip(), "This trigger is turned off.");
    EXPECT_FALSE(row(0).enabledSwitch()->isChecked());
}

TEST_F(TriggersPaneTest, TheBodysPickersAndSwitchesWriteTheTriggerAndFollowTheFeatures) {
    MenuBarItemTrigger inverted = namedTrigger("A");
    // Set while the invert feature is off, as for a trigger made while the feature was on. Its
    // switch has to stay, or the inversion could not be undone here.
    inverted.invert = true;
    manager->addTrigger(namedTrigger("Plain"));
    manager->addTrigger(inverted);
    showPane();
    EXPECT_EQ(row(0).body()->findChild<QCheckBox*>("triggerInvert"), nullptr) << "the invert feature is off";
    EXPECT_NE(row(1).body()->findChild<QCheckBox*>("triggerInvert"), nullptr) << "an inverted trigger keeps its switch";
    EXPECT_EQ(row(0).body()->findChild<QWidget*>("triggerOptions"), nullptr);

    MenuDriver driver;
    // The choice is handed over before the menu opens, since no later call in the test answers the
    // menu.
    driver.choose({"Always-Hidden Bar"});
    row(0).body()->findChild<ZelPicker*>("triggerHideSection")->openMenu();
    settleViews();
    EXPECT_EQ(manager->triggers().get().front().hideSection, Section::alwaysHidden);
    EXPECT_EQ(manager->triggers().get().front().revealSection, Section::visible) << "the other picker stays";

    // The same row, which had neither the invert switch nor the options block, gains both without
    // the pane being shown again.
    manager->featureFlags().setEnabledRawValues({"invertAction", "advancedOptions"});
    settleViews();
    ASSERT_NE(row(0).body()->findChild<QCheckBox*>("triggerInvert"), nullptr);
    QWidget* options = row(0).body()->findChild<QWidget*>("triggerOptions");
    ASSERT_NE(options, nullptr);
    options->findChild<QToolButton*>("addAdditionalItem")->click();
    settleViews();
    ASSERT_EQ(manager->triggers().get().front().additionalItems.size(), 1u);
    // Looked up again because adding the item changed the trigger, and the body is rebuilt on such
    // a change. The earlier pointer may refer to a widget that is gone.
    options = row(0).body()->findChild<QWidget*>("triggerOptions");
    options->findChild<QCheckBox*>("customDelaySwitch")->click();
    settleViews();
    EXPECT_EQ(manager->triggers().get().front().settleSecondsOverride, 2.0);
    EXPECT_EQ(row(0).body()->findChild<QLabel*>("customDelaySeconds")->text(), "2 s");
}

TEST_F(TriggersPaneTest, AControlOfTheBodyKeepsTheKeyboardFocusWhenTheTriggerChangesElsewhere) {
    manager->addTrigger(namedTrigger("A"));
    showPane();
    row(0).body()->findChild<ZelPicker*>("triggerHideSection")->button()->setFocus(Qt::TabFocusReason);
    // Kept only to show by its address that the body was replaced; it must not be used as a widget
    // after the update.
    QWidget* before = row(0).body();

    // Changes a field that has nothing to do with the focused picker, and does so through the
    // manager, as a change from elsewhere would arrive.
    MenuBarItemTrigger changed = manager->triggers().get().front();
    changed.itemBaseIdentifier = "com.example:A";
    manager->updateTrigger(changed);
    settleViews();
    ASSERT_NE(row(0).body(), before) << "the body shows the change";
    // The old button went with the old body, so the focus has to be given to the control of the
    // same name in the new one.
    EXPECT_EQ(QApplication::focusWidget(), row(0).body()->findChild<ZelPicker*>("triggerHideSection")->button());
}

TEST_F(TriggersPaneTest, PairedDevicesAreListedOnceTheBluetoothSourceIsOnAndDroppedAtOnceWhenItGoesOff) {
    // Set in the opposite order to the list expected below, where the connected AirPods come
    // first.
    world.polledState().setBluetoothDevice("Zed", false);
    world.polledState().setBluetoothDevice("AirPods", true);
    showPane();
    EXPECT_TRUE(pane->model().bluetoothOptions().get().empty()) << "the source is off";

    manager->featureFlags().setEnabled(true, TriggerFeature::bluetooth);
    settleViews();
    EXPECT_THAT(pane->model().bluetoothOptions().get(),
                ElementsAre(TriggerBluetoothOption{"AirPods", true}, TriggerBluetoothOption{"Zed", false}));

    // No settling follows, on purpose: the list has to be empty as soon as this call returns,
    // whereas filling it above was given time.
    manager->featureFlags().setEnabled(false, TriggerFeature::bluetooth);
    EXPECT_TRUE(pane->model().bluetoothOptions().get().empty());
}

// A move reports no button of its own, as Qt has it; the buttons held down during it are passed
// apart. For a release the caller passes no held button, since Qt no longer counts the one just
// released.
void sendTriggerRowMouse(QWidget& view, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    // Delivered at once and straight to the view, without a search for the widget under the
    // pointer. If the view ignores the event, Qt offers it to the parent widgets in turn, which is
    // how a press on a label reaches the drag source around it.
    QCoreApplication::sendEvent(&view, &event);
}

// The person presses on the row's priority number, which leaves the press and the moves to the drag source it sits
// in, and moves the pointer far enough to drag.
void beginRowDrag(TriggerRow& row) {
    QWidget& number = *row.priorityLabel();
    sendTriggerRowMouse(number, QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton);
    // The pointer goes from 4 to 30, that is 26 pixels down and well beyond the 10 pixels Qt asks
    // for by default before a press becomes a drag.
    sendTriggerRowMouse(number, QEvent::MouseMove, {4, 30}, Qt::LeftButton);
}

// Whether the row shows its drop line above its card, below it, or none.
std::optional<TriggerDropIndicatorPlacement> shownLine(TriggerRow& row) {
    // The line above is looked at first, so a row showing both would be reported as above.
    if (row.dragging().lineAbove()->isVisible()) return TriggerDropIndicatorPlacement::above;
    if (row.dragging().lineBelow()->isVisible()) return TriggerDropIndicatorPlacement::below;
    return std::nullopt;
}

// The card a row is dragged by is drawn in its window's appearance: on the dark window it stood light, with its
// switch in the light accent.
TEST_F(TriggersPaneTest, ADraggedRowsCardTakesItsWindowsAppearance) {
    manager->addTrigger(namedTrigger("A"));
    showPane();
    const QPalette dark = windowPalette(SystemAppearance::dark);
    // Set on the window only; the row gets it by inheritance, and the card has to be drawn with
    // that same palette.
    window->setPalette(dark);
    settleViews();
    DragDriver hand;
    // The press sent to the widget does not change the simulated buttons. Without this the drag's
    // clean-up would find them up and end the drag.
    world.holdButton(0);
    beginRowDrag(row(0));
    ASSERT_EQ(hand.begun().size(), 1u);
    const QImage card = hand.begun()[0].item.image.toImage();
    EXPECT_TRUE(drawsColour(card, dark.color(QPalette::Window))) << "the dark window's ground";
    EXPECT_TRUE(drawsColour(card, labelColors::accentDark)) << "the switch of a trigger that is on";
    // The dark accent alone would not prove enough, since a card mixing both appearances would
    // contain it too.
    EXPECT_FALSE(drawsColour(card, labelColors::accent));
    hand.cancel();
    world.releaseButton(0);
    settleViews();
}

TEST_F(TriggersPaneTest, ARowDraggedOntoAnotherShowsWhereItLandsAndMovesItThere) {
    using Placement = TriggerDropIndicatorPlacement;
    for (const char* name : {"A", "B", "C"}) manager->addTrigger(namedTrigger(name));
    showPane();
    DragDriver hand;
    world.holdButton(0);

    TriggerRow* dragged = &row(0);
    // An expanded row is dragged only by its leading block, which leaves the body's controls to
    // ordinary clicks.
    EXPECT_EQ(dragged->dragging().dragSource()->objectName(), "triggerLeadingBlock") << "an expanded row";
    beginRowDrag(*dragged);
    ASSERT_EQ(hand.begun().size(), 1u);
    EXPECT_EQ(hand.begun()[0].item.type, "com.dravik.Vell.trigger-priority");
    const QPixmap card = hand.begun()[0].item.image;
    // The pixmap counts device pixels, so its width is divided by the ratio: 1120 pixels at a
    // ratio of 2 are 560 points.
    EXPECT_GE(card.width() / card.devicePixelRatio(), 560) << "the drag card";
    settleViews();
    EXPECT_TRUE(dragged->dragging().outline()->isShown());
    // Covers the fade-in of the outline, which is fully opaque once this time has passed.
    time.advance(150ms);
    settleViews();
    EXPECT_DOUBLE_EQ(dragged->dragging().outline()->opacity(), 1) << "faded in with the dragged look";

    // A comes from position 0 and B is at position 1, so the drag goes downwards and the line
    // shows below the target.
    hand.moveOver(row(1), {20, 10});
    settleViews();
    EXPECT_EQ(shownLine(row(1)), Placement::below);
    hand.moveOver(row(2), {20, 10});
    settleViews();
    EXPECT_EQ(shownLine(row(1)), std::nullopt);
    EXPECT_EQ(shownLine(row(2)), Placement::below);
    // Leaving row 2 takes its line away and the dragged trigger's own row shows none, so no row is
    // marked.
    hand.moveOver(*dragged, {20, 10});
    settleViews();
    for (std::size_t index = 0; index < 3; ++index) EXPECT_EQ(shownLine(row(index)), std::nullopt) << "over its own row";
    // Moved back onto a target first, because a drop on the dragged row itself would move nothing.
    hand.moveOver(row(2), {20, 10});
    EXPECT_EQ(hand.drop(), Qt::MoveAction);
    world.releaseButton(0);
    settleViews();
    // Gives the outline time to fade out before it is checked.
    time.advance(200ms);
    settleViews();
    EXPECT_THAT(names(), ElementsAre("B", "C", "A"));
    // The dragged widget now stands last: the row went along with its trigger, as it does with the
    // arrow buttons.
    EXPECT_EQ(&row(2), dragged);
    EXPECT_EQ(shownLine(row(1)), std::nullopt);
    EXPECT_FALSE(dragged->dragging().outline()->isShown());

    // In the compact list a collapsed row drags from anywhere on it; dragged upwards it lands before the target.
    pane->displayModeButton(TriggerListDisplayMode::compact)->click();
    settleViews();
    world.holdButton(0);
    EXPECT_EQ(row(2).dragging().dragSource(), &row(2));
    // The order is B, C, A after the first drop, so this drags A from the last place. Dropped on B
    // at the top it lands before it, which restores A, B, C.
    beginRowDrag(row(2));
    hand.moveOver(row(0), {20, 10});
    settleViews();
    EXPECT_EQ(shownLine(row(0)), Placement::above);
    EXPECT_EQ(hand.drop(), Qt::MoveAction);
    world.releaseButton(0);
    settleViews();
    EXPECT_THAT(names(), ElementsAre("A", "B", "C"));
}

TEST_F(TriggersPaneTest, ADragLeftOutsideTheRowsEndsOnceTheButtonsAreUpAndForeignDragsAreNotTaken) {
    for (const char* name : {"A", "B", "C"}) manager->addTrigger(namedTrigger(name));
    showPane();
    DragDriver hand;
    world.holdButton(0);
    // Dragged from its move-down arrow, which then does not move it a step.
    QToolButton& arrow = *row(0).moveDownButton();
    // The arrow is a button that would act on a click, so this shows that a drag can start on a
    // control of the row and take the press over from it.
    sendTriggerRowMouse(arrow, QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton);
    sendTriggerRowMouse(arrow, QEvent::MouseMove, {4, 30}, Qt::LeftButton);
    ASSERT_EQ(hand.begun().size(), 1u);
    hand.moveOver(row(2), {20, 10});
    hand.moveOutside();
    settleViews();
    EXPECT_EQ(shownLine(row(2)), std::nullopt);
    hand.cancel();
    // Released on the same spot as the press, which would normally complete a click on the arrow.
    // The unchanged order shows that the drag had cancelled it.
    sendTriggerRowMouse(arrow, QEvent::MouseButtonRelease, {4, 4}, Qt::NoButton);
    settleViews();
    EXPECT_THAT(names(), ElementsAre("A", "B", "C"));
    // The session is over, but the state of the drag is cleared only when the simulated buttons
    // are up, and button 0 is still held.
    EXPECT_TRUE(row(0).dragging().outline()->isShown()) << "the buttons are still down";
    world.releaseButton(0);
    // One round of the clean-up, which looks every 0.1 s, is enough to find the released button.
    time.advance(100ms);
    settleViews();
    EXPECT_FALSE(row(0).dragging().outline()->isShown());

    // A drag of the layout editor's items over the rows.
    struct StillSource final : DraggingSource {
        // Offers a move, so the refusals below come from the rows and not from a source that
        // allows nothing.
        Qt::DropActions draggingSourceOperations(bool) const override { return Qt::MoveAction; }
        void draggingSessionWillBegin(QPoint) override {}
        void draggingSessionEnded(QPoint, Qt::DropAction) override {}
    } source;
    QWidget sourceView;
    // One type used elsewhere in the application and one general type; the rows have to turn down
    // both.
    for (const QString& type : {layoutBarItemDragType(), QStringLiteral("text/plain")}) {
        // Begun straight from a widget outside the pane, so no trigger is marked as dragged while
        // the pointer is over the rows.
        beginDraggingSession({type, QByteArray("x"), {}, {}}, sourceView, source, {});
        hand.moveOver(row(1), {20, 10});
        settleViews();
        EXPECT_EQ(shownLine(row(1)), std::nullopt) << type.toStdString();
        // The refusal reaches the source as its result, so the source does not take its data for
        // moved.
        EXPECT_EQ(hand.drop(), Qt::IgnoreAction) << type.toStdString();
    }
    EXPECT_THAT(names(), ElementsAre("A", "B", "C"));
}

}  // namespace
}  // namespace vell::test
