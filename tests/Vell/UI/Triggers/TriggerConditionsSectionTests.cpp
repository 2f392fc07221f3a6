/*
 * Works the conditions part of a trigger row with clicks, keys and menus, and compares what the
 * row shows with what the triggers manager stores. A typical test sets feature flags, adds a
 * trigger, shows the pane, edits through a control, lets the views settle and reads the trigger
 * back from the manager. A write can rebuild the row, so widgets have to be looked up again after
 * it. Menus are answered by a driver that must know its answer before the menu opens. The flags
 * decide which kinds and controls a row offers, and a stored choice stays visible even when its
 * feature is off.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Triggers/CommitTextField.h"
#include "Vell/UI/Triggers/ConditionEditorView.h"
#include "Vell/UI/Triggers/TriggerConditionsSection.h"
#include "Vell/UI/Triggers/TriggerRow.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Vell/UI/Support/TriggersPaneFixture.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The conditions of a trigger row, on the pane over a triggers manager on a simulated Mac.
class TriggerConditionsTest : public TriggersPaneFixture {
protected:
    // Appends the trigger to those the manager already has. `stored()`, `conditions()` and the
    // helpers built on them look at the first trigger, so a test that adds another one beforehand
    // has to address row 1 itself.
    void showTrigger(TriggerCondition condition, std::vector<TriggerCondition> additional = {}) {
        MenuBarItemTrigger trigger = TriggersPaneModel::freshTrigger(UUID::random());
        trigger.condition = std::move(condition);
        trigger.additionalConditions = std::move(additional);
        manager->addTrigger(trigger);
        showPane();
    }
    // Returns a copy read at the moment of the call, so call it again after each edit instead of
    // keeping the result.
    MenuBarItemTrigger stored() const { return manager->triggers().get().front(); }
    std::string uuid() const { return stored().id.string(); }
    TriggerConditionsSection& conditions() const { return *row(0).conditions(); }
    template <class Widget>
    Widget* part(const char* name, QWidget* within = nullptr) const {
        // Gives null when nothing has the name, which some tests use to prove that a control is
        // absent. Without `within` the whole section is searched; names such as "conditionText"
        // occur once per condition, so pass an editor as soon as more than one condition is shown.
        return (within ? within : static_cast<QWidget*>(&conditions()))->findChild<Widget*>(name);
    }
    std::vector<std::string> notes() const {
        std::vector<std::string> texts;
        for (QLabel* label : conditions().notes()->findChildren<QLabel*>()) {
            // Labels without text are skipped, so an empty result means that no note can be read,
            // not that no label exists.
            if (!label->text().isEmpty()) texts.push_back(label->text().toStdString());
        }
        return texts;
    }
    void choose(ZelPicker* picker, const char* title) {
        // A failed assertion leaves only this helper; the calling test goes on and reports its own
        // mismatches too.
        ASSERT_NE(picker, nullptr);
        // The answer is set before the menu opens, so that it is ready when the menu asks for one.
        driver.choose({title});
        picker->openMenu();
        settleViews();
    }
    static std::string shownChoice(const ZelPicker& picker) {
        // The button shows the choice followed by a space and a small down arrow. Cutting at the
        // first such pair turns "Low Power ▾" into "Low Power".
        return picker.button()->text().section(" \u25BE", 0, 0).toStdString();
    }
    ZelSlider* batterySlider(QWidget* within = nullptr) const {
        // Null both when no widget has the name and when the one found is not a ZelSlider.
        return dynamic_cast<ZelSlider*>(part<QWidget>("batteryLevel", within));
    }
    // The figure in the battery slider's bar.
    std::string batteryFigure() const {
        // The number and its unit sit in two labels, "35" and "%", joined here to "35%". A battery
        // condition must be on show, as the slider is used without a check.
        const ZelSlider* slider = batterySlider();
        return (slider->valueText()->text() + slider->unitText()->text()).toStdString();
    }
    // Needs at least one menu shown before, since it takes the last entry of the driver's list.
    std::vector<std::string> lastMenu() const { return MenuDriver::titlesShown(driver.shownMenus().back()); }

    MenuDriver driver;
};

TEST_F(TriggerConditionsTest, ChoosingAKindKeepsWhatFitsAndTheValueControlsFollowTheNewKind) {
    showTrigger({cnd::BatteryBelow{35}});
    EXPECT_EQ(batteryFigure(), "35%");
    choose(conditions().kindMenu(), "Battery is at or above");
    EXPECT_THAT(lastMenu(), ElementsAre("Battery is below", "Battery is at or above", "Connected to power",
                                        "Running on battery", "Battery is charging"))
        << "with every source off only the battery and power kinds";
    // Both battery kinds hold a percentage, so 35 survives the change of kind.
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::BatteryAtOrAbove{35}}));

    manager->featureFlags().setEnabled(true, TriggerFeature::location);
    settleViews();
    choose(conditions().kindMenu(), "Near a location");
    // A percentage has no place in a location, so the new condition starts from defaults:
    // coordinate 0, 0, radius 150 and an empty label. The text checked next shows that 0, 0 is
    // read as no location yet, not as a real point.
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::NearLocation{0, 0, 150, ""}}));
    EXPECT_EQ(part<QLabel>("locationCoordinate")->text(), "No location captured");
    EXPECT_EQ(part<QWidget>("batteryLevel"), nullptr);
}

TEST_F(TriggerConditionsTest, AKindWhoseSourceWentOffStaysLastInTheMenuWithItsControlsAndTheOffNote) {
    showTrigger({cnd::WifiSSID{"Home"}});
    // Dismissing lets the test read the titles of an opened menu without choosing anything, so the
    // stored kind stays as it is.
    driver.dismiss();
    conditions().kindMenu()->openMenu();
    EXPECT_EQ(lastMenu().back(), "Connected to Wi-Fi network");
    // Five battery and power kinds are offered with every source off, and the stored Wi-Fi kind
    // makes six.
    EXPECT_EQ(lastMenu().size(), 6u);
    EXPECT_EQ(part<CommitTextField>("conditionText")->text(), "Home");
    EXPECT_THAT(notes(), ElementsAre("This condition is turned off in Trigger Sources, so the trigger won't run."));
    choose(conditions().kindMenu(), "Battery is below");
    driver.dismiss();
    conditions().kindMenu()->openMenu();
    EXPECT_EQ(lastMenu().size(), 5u) << "once another kind is chosen the old one is gone from the menu";

    row(0).enabledSwitch()->click();
    settleViews();
    EXPECT_THAT(notes(), IsEmpty()) << "a disabled trigger shows neither the off note nor the section note";
}

// A drag shows its figure as it goes and writes once it lands, so that the row rebuilt by the write never takes
// the drag away from the person.
TEST_F(TriggerConditionsTest, TheBatterySliderWritesWholePercentagesWhereADragLandsAndShowsTheStoredOneRounded) {
    // A half is stored on purpose: 37.5 shows as 38%, but the rounding is for display only and the
    // stored value must still be 37.5 in the middle of the drag.
    showTrigger({cnd::BatteryBelow{37.5}});
    EXPECT_EQ(batteryFigure(), "38%");
    ZelSlider* slider = batterySlider();
    const int y = slider->height() / 2;
    // Pressed at a fifth of the width, well away from the landing point, so that 64 can only come
    // from the movement.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(static_cast<int>(slider->width() * 0.2), y));
    // Qt describes a drag as a move whose own button is NoButton while the set of held buttons
    // contains the left one; without that set the event would describe a plain hover. The position
    // at 0.64 of the width is what gives 64%.
    QMouseEvent move(QEvent::MouseMove, QPointF(slider->width() * 0.64, y), slider->mapToGlobal(QPointF(0, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    settleViews();
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::BatteryBelow{37.5}})) << "nothing written mid-drag";
    EXPECT_EQ(batteryFigure(), "64%");
    // Comparing pointers shows that the widget is the same one, not a rebuilt slider with the same
    // figure.
    EXPECT_EQ(batterySlider(), slider) << "the row stays as it is while the drag lasts";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(static_cast<int>(slider->width() * 0.64), y));
    settleViews();
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::BatteryBelow{64}}));
    EXPECT_EQ(batteryFigure(), "64%");
}

TEST_F(TriggerConditionsTest, TheKeyboardStaysOnTheControlOfTheConditionItMovesAsTheRowIsRebuilt) {
    manager->featureFlags().setEnabled(true, TriggerFeature::compoundConditions);
    showTrigger({cnd::BatteryBelow{20}}, {{cnd::BatteryBelow{40}}});
    // Both conditions have a slider of the same name. Starting on the second one catches a rebuild
    // that hands the keyboard back by name alone, which would change the main condition's 20
    // instead.
    batterySlider(conditions().additionalEditors().at(0))->setFocus(Qt::TabFocusReason);
    // One step would not be enough: the first key press makes 41 and its write rebuilds the row,
    // and the second reaches 42 only if the focus came back to the same condition. The focused
    // widget is asked for anew each time because the earlier one may be gone.
    for (int step = 0; step < 2; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        settleViews();
    }
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::BatteryBelow{20}}));
    EXPECT_THAT(stored().additionalConditions, ElementsAre(TriggerCondition{cnd::BatteryBelow{42}}));
    EXPECT_EQ(QApplication::focusWidget(), batterySlider(conditions().additionalEditors().at(0)));
}

TEST_F(TriggerConditionsTest, TextFieldsTagTheirFocusByTheTriggerAndThePositionAndWriteThroughTheKindsRules) {
    manager->featureFlags().setEnabledRawValues({"wifiSSID", "externalDrive", "compoundConditions"});
    showTrigger({cnd::WifiSSID{""}}, {{cnd::ExternalVolumeNamed{""}}});
    // The main condition is searched from the parent of its kind menu, since a search of the whole
    // section could also find the additional condition's field.
    CommitTextField* main = part<CommitTextField>("conditionText", conditions().kindMenu()->parentWidget());
    ASSERT_EQ(conditions().additionalEditors().size(), 1u);
    CommitTextField* additional = part<CommitTextField>("conditionText", conditions().additionalEditors()[0]);
    ASSERT_NE(main, additional);

    main->setFocus(Qt::MouseFocusReason);
    // The main condition's text field is tagged with the trigger's identifier alone, while the
    // first additional one gets "c1" in between, so two fields of one trigger don't claim the same
    // focus.
    EXPECT_EQ(pane->model().focus().get(), "text-" + uuid());
    QTest::keyClicks(main, " Cafe ");
    QTest::keyClick(main, Qt::Key_Return);
    settleViews();
    // A network name keeps its spaces as typed, " Cafe ", whereas the volume name further down is
    // trimmed from "  Backup " to "Backup". The rule belongs to the kind, not to the text field.
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::WifiSSID{" Cafe "}}));

    // Looked up again because the write above may have rebuilt the row, which would leave the
    // earlier pointer dangling.
    additional = part<CommitTextField>("conditionText", conditions().additionalEditors()[0]);
    additional->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(pane->model().focus().get(), "text-c1-" + uuid());
    QTest::keyClicks(additional, "  Backup ");
    QTest::keyClick(additional, Qt::Key_Return);
    settleViews();
    EXPECT_EQ(stored().additionalConditions.at(0), (TriggerCondition{cnd::ExternalVolumeNamed{"Backup"}}));
}

TEST_F(TriggerConditionsTest, WithoutACurrentLocationTheButtonIsOffAndOnlyTheMainConditionExplainsWhy) {
    manager->featureFlags().setEnabledRawValues({"location", "compoundConditions"});
    showTrigger({cnd::NearLocation{52.52, 13.405, 250, "Office"}}, {{cnd::NearLocation{0, 0, 150, ""}}});
    QWidget* mainLocation = conditions().kindMenu()->parentWidget()->findChild<QWidget*>("conditionLocation");
    ASSERT_NE(mainLocation, nullptr);
    EXPECT_FALSE(part<QPushButton>("useCurrentLocation", mainLocation)->isEnabled());
    // Coordinates are shown with four decimals, so 52.52 reads "52.5200" and 13.405 reads
    // "13.4050".
    EXPECT_EQ(part<QLabel>("locationCoordinate", mainLocation)->text(), "52.5200, 13.4050");
    EXPECT_NE(part<QLabel>("locationNote", mainLocation), nullptr);
    QWidget* additional = conditions().additionalEditors().at(0);
    EXPECT_FALSE(part<QPushButton>("useCurrentLocation", additional)->isEnabled());
    EXPECT_EQ(part<QLabel>("locationCoordinate", additional)->text(), "No location captured");
    EXPECT_EQ(part<QLabel>("locationNote", additional), nullptr);

    choose(part<ZelPicker>("locationRadius", mainLocation), "500 m");
    // The menu lists the stored 250 m in its place by size. Choosing 500 m changes the radius
    // only; coordinate and label are checked to be the same as before.
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"50 m", "100 m", "150 m", "250 m", "300 m", "500 m", "1000 m"}));
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::NearLocation{52.52, 13.405, 500, "Office"}}));
}

TEST_F(TriggerConditionsTest, TheScriptImageAndAttentionEditorsAreHostedWithTheirFocusIdentifiers) {
    manager->featureFlags().setEnabledRawValues(
        {"scriptResult", "imageComparison", "attentionSeeking", "compoundConditions"});
    showTrigger({cnd::ScriptResult{"/bin/true", ""}},
                {{cnd::ScriptResult{"", ""}}, {cnd::ImageChanged{}}, {cnd::ItemSeekingAttention{}}});
    // These pointers can be kept for the rest of the test because it only moves the focus and
    // edits no condition.
    const std::vector<ConditionEditorView*>& editors = conditions().additionalEditors();
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_NE(part<QWidget>("imageConditionEditor", editors[1]), nullptr);
    EXPECT_NE(part<QWidget>("attentionConditionEditor", editors[2]), nullptr);

    auto* mainPath = part<CommitTextField>("scriptPathField", conditions().kindMenu()->parentWidget());
    ASSERT_NE(mainPath, nullptr);
    EXPECT_EQ(mainPath->text(), "/bin/true");
    mainPath->setFocus(Qt::MouseFocusReason);
    // Script fields count the main condition as "c0", unlike the plain text field, whose main tag
    // has no position at all. The first additional condition is "c1" in both schemes.
    EXPECT_EQ(pane->model().focus().get(), "scriptpath-c0-" + uuid());
    // Straight from one field to another: the second keeps the keyboard.
    CommitTextField* additionalPath = part<CommitTextField>("scriptPathField", editors[0]);
    additionalPath->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(pane->model().focus().get(), "scriptpath-c1-" + uuid());
    EXPECT_TRUE(additionalPath->hasFocus());
}

TEST_F(TriggerConditionsTest, UseCurrentLocationStoresTheFixReadWhenTheControlsWereBuiltKeepingRadiusAndLabel) {
    // Permission, provider and updates are set up before the first fix is sent, and all of it
    // before the pane is shown, so that the controls are built with a known location.
    world.decidePermission(sim::AskedPermission::location, vellIdentity().bundleIdentifier,
                           sim::PermissionDecision::authorized);
    manager->systemStateMonitor().ensureLocationProvider();
    manager->systemStateMonitor().locationProvider()->startUpdates();
    world.setLocation(sim::LocationFix{.latitude = 48.8584, .longitude = 2.2945});
    settle();
    showTrigger({cnd::NearLocation{0, 0, 300, "Tower"}});
    // A second, different fix arrives after the controls were built. The click must still store
    // 48.8584, 2.2945; getting 1, 2 would mean that the location is read at the click.
    world.setLocation(sim::LocationFix{.latitude = 1, .longitude = 2});
    settle();
    auto* useCurrent = part<QPushButton>("useCurrentLocation");
    ASSERT_TRUE(useCurrent->isEnabled());
    EXPECT_EQ(part<QLabel>("locationNote"), nullptr) << "a fix needs no explanation";
    useCurrent->click();
    settleViews();
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::NearLocation{48.8584, 2.2945, 300, "Tower"}}));
    EXPECT_EQ(part<QLabel>("locationCoordinate")->text(), "48.8584, 2.2945");
}

TEST_F(TriggerConditionsTest, MatchAndAddConditionFollowTheCompoundFeatureAndTheStoredConditions) {
    showTrigger({cnd::BatteryBelow{20}});
    EXPECT_EQ(conditions().combinatorMenu(), nullptr);
    EXPECT_EQ(conditions().addConditionButton(), nullptr);

    manager->featureFlags().setEnabled(true, TriggerFeature::compoundConditions);
    // The pane is already open, so this also checks that a changed flag reaches a row on show.
    settleViews();
    ASSERT_NE(conditions().addConditionButton(), nullptr);
    conditions().addConditionButton()->click();
    settleViews();
    EXPECT_THAT(stored().additionalConditions, ElementsAre(TriggerCondition{cnd::BatteryBelow{20}}));
    EXPECT_EQ(shownChoice(*conditions().additionalEditors().at(0)->kindMenu()), "Battery is below");
    choose(conditions().combinatorMenu(), "Any of");
    EXPECT_THAT(lastMenu(), ElementsAre("All of", "Any of", "None of"));
    EXPECT_EQ(stored().combinator, TriggerCombinator::any);

    conditions().removeButtons().at(0)->click();
    settleViews();
    EXPECT_THAT(stored().additionalConditions, IsEmpty());
    EXPECT_EQ(stored().combinator, TriggerCombinator::any) << "removing never changes the combinator";
    driver.dismiss();
    conditions().combinatorMenu()->openMenu();
    // With no additional condition left, the stored "Any of" moves from the middle of the menu to
    // its end. It is kept there because it is the current choice, just as a kind whose source is
    // off stays last in the kind menu.
    EXPECT_THAT(lastMenu(), ElementsAre("All of", "None of", "Any of"));

    manager->featureFlags().setEnabled(false, TriggerFeature::compoundConditions);
    settleViews();
    EXPECT_NE(conditions().combinatorMenu(), nullptr) << "a combinator other than all keeps its menu";
    EXPECT_EQ(conditions().addConditionButton(), nullptr);
}

TEST_F(TriggerConditionsTest, RemovingAConditionWritesTheFieldBeingEditedIntoItsOwnConditionFirst) {
    manager->featureFlags().setEnabledRawValues({"wifiSSID", "compoundConditions"});
    showTrigger({cnd::BatteryBelow{20}}, {{cnd::WifiSSID{"one"}}, {cnd::WifiSSID{"two"}}, {cnd::WifiSSID{"three"}}});
    CommitTextField* second = part<CommitTextField>("conditionText", conditions().additionalEditors().at(1));
    second->setFocus(Qt::MouseFocusReason);
    // Typed but not submitted, so "two!" is still a draft in the field and the manager holds
    // "two".
    QTest::keyClicks(second, "!");

    // Order matters here. The draft belongs to position 1, and removing position 0 shifts "two" to
    // 0 and "three" to 1. Written after the removal, the draft would overwrite "three"; written
    // before, it moves along with its condition.
    conditions().removeButtons().at(0)->click();
    settleViews();
    EXPECT_THAT(stored().additionalConditions,
                ElementsAre(TriggerCondition{cnd::WifiSSID{"two!"}}, TriggerCondition{cnd::WifiSSID{"three"}}))
        << "the draft went to the condition it was typed for, and no other field wrote its old text";
    EXPECT_EQ(pane->model().focus().get(), std::nullopt);
    ASSERT_EQ(conditions().additionalEditors().size(), 2u);
    EXPECT_EQ(part<CommitTextField>("conditionText", conditions().additionalEditors().at(0))->text(), "two!");
}

TEST_F(TriggerConditionsTest, APickedTimeStoresAWeeklyScheduleWithTheOtherEndAsReadAndEndsTextEditing) {
    manager->featureFlags().setEnabled(true, TriggerFeature::schedule);
    // This plain trigger takes row 0, so the schedule under test is on row 1 and `stored()` would
    // return the wrong one.
    manager->addTrigger(TriggersPaneModel::freshTrigger(UUID::random()));
    // Times are minutes since midnight: 1320 is 22:00 and 360 is 6:00.
    showTrigger({cnd::Schedule{1320, 360}});
    // The first row's name field has the focus while the second row's time is picked.
    row(0).nameField()->setFocus(Qt::MouseFocusReason);
    TriggerConditionsSection& schedule = *row(1).conditions();
    auto* to = schedule.findChild<QTimeEdit*>("scheduleTo");
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->time(), QTime(6, 0));
    EXPECT_FALSE(to->displayFormat().contains('s')) << "hour and minute only";
    EXPECT_EQ(schedule.findChild<QTimeEdit*>("scheduleFrom")->time(), QTime(22, 0));
    to->setTime(QTime(7, 15));
    settleViews();
    const std::set<ScheduleWeekday> everyDay = {kAllScheduleWeekdays.begin(), kAllScheduleWeekdays.end()};
    // 7:15 is 7 × 60 + 15 = 435. The start keeps its 1320, and the plain schedule, which names no
    // days, becomes a weekly one with every weekday.
    EXPECT_EQ(manager->triggers().get().at(1).condition, (TriggerCondition{cnd::WeeklySchedule{1320, 435, everyDay}}));
    // Both the pane's focus model and the widget are checked, since clearing one would not by
    // itself prove that the other let go.
    EXPECT_EQ(pane->model().focus().get(), std::nullopt);
    EXPECT_FALSE(row(0).nameField()->hasFocus());
}

TEST_F(TriggerConditionsTest, AStoredLowPowerModeReadsLowPowerAndAnyChoiceStoresAnEnergyMode) {
    manager->featureFlags().setEnabled(true, TriggerFeature::energyMode);
    showTrigger({cnd::LowPowerMode{}});
    ZelPicker* mode = part<ZelPicker>("conditionEnergyMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(shownChoice(*mode), "Low Power");
    choose(mode, "Automatic");
    // A low power condition uses the same picker as the energy modes, but the choice is stored as
    // an EnergyMode, so the condition changes its type and not only its value.
    EXPECT_EQ(stored().condition, (TriggerCondition{cnd::EnergyMode{EnergyModeMatch::automatic}}));
}

TEST_F(TriggerConditionsTest, TheSectionNoteNamesTheItemTheMainTargetResolvesTo) {
    fillItems({{"Clock", "Clock"}});
    // Time is virtual here, so delayed work runs only when the test advances the clock: once now
    // for the new items, and once more after the pane is shown.
    time.advance(std::chrono::milliseconds(150));
    MenuBarItemTrigger trigger = TriggersPaneModel::freshTrigger(UUID::random());
    trigger.itemIdentifier = "com.example:Clock";
    // The second target matches no item in the bar. The note must name Clock alone, so it follows
    // the main target and leaves the additional ones out.
    trigger.additionalItems = {{"com.example:Gone", "Gone", std::nullopt}};
    manager->addTrigger(trigger);
    showPane();
    time.advance(std::chrono::milliseconds(150));
    settleViews();
    EXPECT_THAT(notes(), ElementsAre("This trigger controls Clock's section. Your saved layout no longer applies to it."));
}

}  // namespace
}  // namespace vell::test
