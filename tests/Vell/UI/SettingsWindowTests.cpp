/*
 * Checks the settings window in layers: the model that decides which pane is selected, the view
 * whose widgets drive and show it, and the glass style of the panes' buttons. Model and view work
 * on one navigation state and one set of general settings, so a test can change a value there and
 * watch it arrive, or act on a widget and read what was stored. Picks from the list and the view's
 * rebuilding wait on the loop, so tests run virtual time until idle before looking at them. Steps
 * back and forward, chosen results and the Simple mode setting reach the model at once.
 */
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SettingsSwitchRow.h"
#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/Settings/SettingsView.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace vell {
namespace {

using Pane = SettingsNavigationIdentifier;
using Layout = SettingsViewModel::Layout;

// The settings window's navigation over a navigation state and general settings of its own, the list's picks run by
// the test's main loop in virtual time.
class SettingsNavigationTest : public test::VirtualTimeFixture {
protected:
    // pick() merely queues its work on the loop; the selection, the withdrawn disclosure and the
    // stored pane come about in here.
    void runPendingPicks() { time.runUntilIdle(); }
    // A pending disclosure also serves as a trace: a pick that runs withdraws it, so finding it
    // still set shows that none ran.
    void requestDisclosure() { navigation.requestedSettingsDisclosure.set(SettingsDisclosure::advancedLayoutControls); }
    bool disclosureRequested() const { return navigation.requestedSettingsDisclosure.get().has_value(); }

    // The order matters. Each member is built from those above it, with the temporary home in
    // place before the defaults are opened, and they are destroyed in reverse, so the model goes
    // before the state it observes.
    test::TemporaryHome home{"settings-navigation"};
    UserDefaults defaults{"com.dravik.Vell.settings-navigation-test"};
    NotificationCenter notifications{loop};
    GeneralSettings general{notifications, defaults};
    AppNavigationState navigation{defaults};
    SettingsViewModel model{navigation, general, loop};
};

TEST_F(SettingsNavigationTest, APickTakesEffectOnALaterPassWithdrawingAPendingDisclosureAndIsStored) {
    requestDisclosure();
    std::vector<Pane> heard;
    // Records the selection at each notice. The single entry expected below shows that withdrawing
    // the disclosure and selecting the pane are not heard as two changes.
    const Subscription changes = model.observe([&] { heard.push_back(model.selection()); });

    model.pick(Pane::menuBarLayout);
    EXPECT_EQ(model.selection(), Pane::general) << "not during the list's own update";
    EXPECT_TRUE(disclosureRequested());
    runPendingPicks();
    EXPECT_EQ(model.selection(), Pane::menuBarLayout);
    EXPECT_FALSE(disclosureRequested());
    EXPECT_THAT(heard, ::testing::ElementsAre(Pane::menuBarLayout));
    // The stored name and the shown title differ: this pane is kept as "Menu Bar Layout" and shown
    // as "Layout". Rewording a title must leave the stored name alone, or a pane saved earlier no
    // longer matches.
    EXPECT_EQ(defaults.stringValue("LastSettingsPane"), "Menu Bar Layout");
    EXPECT_EQ(model.title(), "Layout");
}

TEST_F(SettingsNavigationTest, APickOfTheSelectedPaneDoesNothingAndAPickOutlivingTheModelIsDropped) {
    requestDisclosure();
    // General is selected from the start, so this pick has to queue nothing; a queued one would
    // withdraw the disclosure.
    model.pick(Pane::general);
    runPendingPicks();
    EXPECT_TRUE(disclosureRequested()) << "no task ran for the selected pane";

    {
        // The model is destroyed with its pick still in the loop. When the loop reaches the task
        // it has to find the model gone and change neither the selection nor the disclosure.
        SettingsViewModel shortLived{navigation, general, loop};
        shortLived.pick(Pane::about);
    }
    runPendingPicks();
    EXPECT_EQ(navigation.settingsNavigationIdentifier.get(), Pane::general);
    EXPECT_TRUE(disclosureRequested());
}

TEST_F(SettingsNavigationTest, BackAndForwardStepThroughTheSidebarsOrderWithoutWrappingAndKeepADisclosure) {
    requestDisclosure();
    for (std::size_t index = 0; index < kAllSettingsPanes.size(); ++index) {
        const Pane pane = kAllSettingsPanes[index];
        SCOPED_TRACE(rawValue(pane));
        const bool first = index == 0;
        const bool last = index + 1 == kAllSettingsPanes.size();
        // The pane is set again before each step, as the step before may have moved away from it.
        // At index 0 going back stays on 0 and going forward leads to 1; at the last index going
        // forward stays.
        navigation.settingsNavigationIdentifier.set(pane);
        EXPECT_EQ(model.canGoBack(), !first);
        EXPECT_EQ(model.canGoForward(), !last);
        model.goBack();
        EXPECT_EQ(model.selection(), first ? pane : kAllSettingsPanes[index - 1]);
        navigation.settingsNavigationIdentifier.set(pane);
        model.goForward();
        EXPECT_EQ(model.selection(), last ? pane : kAllSettingsPanes[index + 1]);
    }
    EXPECT_TRUE(disclosureRequested());

    // A step stores its pane just as a pick does. The pane after this one again has a stored name
    // unlike its title.
    navigation.settingsNavigationIdentifier.set(Pane::tools);
    model.goForward();
    EXPECT_EQ(model.title(), "Trigger Sources");
    EXPECT_EQ(defaults.stringValue("LastSettingsPane"), "Developer");
}

TEST_F(SettingsNavigationTest, SimpleModeShowsOnePaneAtATimeAndSwitchesTheLayoutAtOnce) {
    navigation.settingsNavigationIdentifier.set(Pane::advanced);
    int changes = 0;
    const Subscription heard = model.observe([&] { ++changes; });

    // No virtual time is run in this test: the layout has to follow the setting within set(), and
    // with a single notice to observers.
    general.simpleMode.set(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.layout(), Layout::single);
    EXPECT_EQ(model.detailPane(), Pane::advanced);
    EXPECT_EQ(model.title(), "Advanced");
    // In the single layout, selecting General means showing no detail pane, hence nullopt and the
    // title "Settings".
    model.returnToGeneral();
    EXPECT_EQ(model.detailPane(), std::nullopt) << "the Simple mode pane";
    EXPECT_EQ(model.title(), "Settings");

    // The selection is still General from the step above; the split layout shows that same
    // selection as a pane of its own.
    general.simpleMode.set(false);
    EXPECT_EQ(model.layout(), Layout::split);
    EXPECT_EQ(model.detailPane(), Pane::general);
    EXPECT_EQ(model.title(), "General");
}

TEST_F(SettingsNavigationTest, AChosenResultSetsOrWithdrawsTheDisclosureThenSelectsItsPane) {
    model.showResult(Pane::menuBarLayout, SettingsDisclosure::advancedLayoutControls);
    EXPECT_EQ(model.selection(), Pane::menuBarLayout);
    EXPECT_TRUE(disclosureRequested());
    // The pane is already selected, so there is nothing to select, yet the disclosure left by the
    // previous result must still be withdrawn.
    model.showResult(Pane::menuBarLayout, std::nullopt);
    EXPECT_EQ(model.selection(), Pane::menuBarLayout);
    EXPECT_FALSE(disclosureRequested());
}

// The settings view drawn offscreen over the same state, driven through its widgets. The General pane is a
// "Simple Mode" switch, as the real pane's, and the Simple mode pane one more.
class SettingsViewTest : public SettingsNavigationTest {
protected:
    // Made before the view, which needs it.
    QApplication& application = test::offscreenApplication();

    // Finds a part by object name and passes over hidden ones, so a name carried twice gives the
    // one on show. isVisibleTo() goes by the visibility set below the view, not by the view's own.
    // Throwing ends the test with the missing name, where a null result would be dereferenced.
    template <class Widget = QWidget>
    Widget& part(const char* name) const {
        for (Widget* found : view->findChildren<Widget*>(name)) {
            if (found->isVisibleTo(view.get())) return *found;
        }
        throw std::runtime_error(std::string("no ") + name + " shown");
    }
    // Reads the placeholder label, which stands in for panes that have no maker in the map below.
    // On the General and Simple mode panes, which have one, part() would throw; those are
    // recognised by their switch or by title().
    QString shownPane() const { return part<QLabel>("settingsPanePlaceholder").text(); }
    QString title() const { return part<QLabel>("settingsNavigationTitle").text(); }
    // The view takes each change on the turn after it, and the pane it replaced goes once the turn is over.
    void runPendingTurns() {
        // The steps build on each other: the loop's tasks make the view change its pane, the
        // events posted by that follow, and deferred deletions come last. They need a call naming
        // their type, because outside a running event loop the plain call leaves them in the
        // queue.
        time.runUntilIdle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Made without a parent and handed to the view, which puts it on show and later deletes it
    // with the pane. The object name lets part() find the switch.
    QWidget* simpleModeSwitchPane() {
        auto* row = new SettingsSwitchRow("Simple Mode", general.simpleMode, "");
        row->toggle()->setObjectName("simpleModeSwitch");
        return row;
    }

    // Declared last, so that it is built from finished members and destroyed before them. The key
    // nullopt stands for the Simple mode pane, matching what detailPane() returns there.
    std::unique_ptr<SettingsView> view = [this] {
        SettingsPaneMakers panes{{std::nullopt, [this] { return simpleModeSwitchPane(); }},
                                 {Pane::general, [this] { return simpleModeSwitchPane(); }}};
        auto made = std::make_unique<SettingsView>(navigation, general, loop, std::move(panes));
        made->resize(950, 650);
        made->show();
        return made;
    }();
};

TEST_F(SettingsViewTest, TheSidebarListsTheTwelvePanesAndItsArrowKeysPickTheNextRowOnALaterPass) {
    auto& sidebar = part<QListWidget>("settingsSidebar");
    // Asserted because item() returns null for a row out of range, and rows 2 and 10 are read
    // next.
    ASSERT_EQ(sidebar.count(), static_cast<int>(kAllSettingsPanes.size()));
    EXPECT_EQ(sidebar.item(2)->data(Qt::AccessibleTextRole).toString(), "Layout");
    EXPECT_EQ(sidebar.item(10)->data(Qt::AccessibleTextRole).toString(), "Trigger Sources");
    EXPECT_EQ(sidebar.sizeHint().width(), 180);
    EXPECT_EQ(sidebar.maximumWidth(), 220);
    EXPECT_EQ(sidebar.currentRow(), 0);

    navigation.settingsNavigationIdentifier.set(Pane::menuBarLayout);
    runPendingTurns();
    sidebar.setFocus();
    // From row 2, Layout, the key moves to row 3, Appearance. The list moves its row at once, but
    // the pane follows when the queued pick has run.
    QTest::keyClick(&sidebar, Qt::Key_Down);
    EXPECT_EQ(shownPane(), "Layout") << "the pick waits for a later pass";
    runPendingTurns();
    EXPECT_EQ(navigation.settingsNavigationIdentifier.get(), Pane::menuBarAppearance);
    EXPECT_EQ(shownPane(), "Appearance");
    EXPECT_EQ(title(), "Appearance");
}

TEST_F(SettingsViewTest, BackAndForwardFollowTheSelectionAndEachChangeOfPaneBuildsAFreshPane) {
    auto& back = part<QPushButton>("settingsBackButton");
    auto& forward = part<QPushButton>("settingsForwardButton");
    EXPECT_FALSE(back.isEnabled());
    // General is the first row, so going back is disabled. Two clicks forward pass Displays at row
    // 1 and reach Layout at row 2.
    QTest::mouseClick(&forward, Qt::LeftButton);
    runPendingTurns();
    // A QPointer turns null when its object is deleted, which tells a pane built anew from one
    // merely hidden or given another text.
    const QPointer<QLabel> displays = &part<QLabel>("settingsPanePlaceholder");
    EXPECT_EQ(displays->text(), "Displays");
    EXPECT_EQ(part<QListWidget>("settingsSidebar").currentRow(), 1);
    QTest::mouseClick(&forward, Qt::LeftButton);
    runPendingTurns();
    EXPECT_EQ(shownPane(), "Layout");
    EXPECT_TRUE(displays.isNull()) << "the former pane is gone, the shown one built anew";

    navigation.settingsNavigationIdentifier.set(Pane::about);
    runPendingTurns();
    EXPECT_FALSE(forward.isEnabled());
    EXPECT_TRUE(back.isEnabled());
    EXPECT_EQ(title(), "About");
}

TEST_F(SettingsViewTest, SimpleModeHidesTheSidebarAndNavigationAndItsBackShowsTheSimpleModePane) {
    navigation.settingsNavigationIdentifier.set(Pane::advanced);
    general.simpleMode.set(true);
    runPendingTurns();
    // findChild() is used here because part() throws for a hidden widget.
    EXPECT_FALSE(view->findChild<QWidget*>("settingsSidebar")->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("settingsBackButton")->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("settingsForwardButton")->isVisible());
    auto& returnButton = part<QPushButton>("settingsReturnButton");
    EXPECT_EQ(shownPane(), "Advanced");

    // Returning selects General, which in Simple mode is the pane titled "Settings"; with nowhere
    // further to return to, the button hides itself.
    QTest::mouseClick(&returnButton, Qt::LeftButton);
    runPendingTurns();
    EXPECT_EQ(title(), "Settings");
    EXPECT_FALSE(returnButton.isVisible());

    general.simpleMode.set(false);
    runPendingTurns();
    EXPECT_TRUE(part("settingsSidebar").isVisible());
    EXPECT_TRUE(part("simpleModeSwitch").isVisible()) << "the General pane";
}

// The switch's own handling goes on after it has told of its toggle, on itself: the pane holding it gives way
// once that is over, never inside it.
TEST_F(SettingsViewTest, APanesSimpleModeSwitchReplacesItsOwnPaneBothWaysOnceItsToggleIsOver) {
    // Simple mode starts off, so the clicks turn it on, off, on and off. The switch sits by turns
    // on the General and the Simple mode pane, and must be looked up again in each round because
    // the former one is deleted.
    for (const bool on : {true, false, true, false}) {
        SCOPED_TRACE(on);
        auto& toggle = part<QCheckBox>("simpleModeSwitch");
        // Once the pending turns have run, the reference above refers to a deleted switch; from
        // then on just this pointer may be asked.
        const QPointer<QCheckBox> pressed = &toggle;
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        EXPECT_EQ(general.simpleMode.get(), on) << "stored at once";
        EXPECT_EQ(defaults.boolValue("SimpleMode"), on);
        EXPECT_FALSE(pressed.isNull()) << "the switch outlives its own toggle";
        runPendingTurns();
        EXPECT_TRUE(pressed.isNull()) << "its pane replaced";
        EXPECT_EQ(title(), on ? "Settings" : "General");
        EXPECT_EQ(view->findChild<QWidget*>("settingsSidebar")->isVisibleTo(view.get()), !on);
    }
}

// The panes' action buttons under the glass style, beside the same buttons without it.
class SettingsGlassButtonTest : public ::testing::Test {
protected:
    // Qt needs the application before the first button is made, and the constructor runs ahead of
    // the test body.
    SettingsGlassButtonTest() { test::offscreenApplication(); }
};

TEST_F(SettingsGlassButtonTest, TheStyleWidensTheLabelOnlySidewaysAndKeepsTheButtonsStateAndAction) {
    QPushButton plain("Check for Updates");
    QPushButton styled("Check for Updates");
    SettingsGlassButtonStyle::apply(styled);
    // One style object serves every button it is applied to. A widget does not own its style, so
    // the shared one has to outlive those buttons.
    EXPECT_EQ(styled.style(), &SettingsGlassButtonStyle::shared());
    // The padding is added on the left and on the right, hence twice. Measuring against a plain
    // button with the same text keeps the check free of font and platform sizes.
    EXPECT_EQ(styled.sizeHint().width(), plain.sizeHint().width() + 2 * SettingsGlassButtonStyle::kHorizontalPadding);
    EXPECT_EQ(styled.sizeHint().height(), plain.sizeHint().height());
    EXPECT_EQ(styled.font(), plain.font());

    int clicks = 0;
    QObject::connect(&styled, &QPushButton::clicked, [&] { ++clicks; });
    styled.show();
    QTest::mouseClick(&styled, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "its own action runs";
    styled.setEnabled(false);
    QTest::mouseClick(&styled, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "disabled stays disabled";
    EXPECT_FALSE(styled.isEnabled());
    // Renders the button disabled, which takes the style through its drawing once; what is checked
    // is that a picture results, not how it looks.
    EXPECT_FALSE(styled.grab().isNull());
}

}  // namespace
}  // namespace vell
