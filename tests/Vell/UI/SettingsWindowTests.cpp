#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Settings/SettingsGlassButtonStyle.h"
#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/Settings/SettingsView.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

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
    void runPendingPicks() { time.runUntilIdle(); }
    void requestDisclosure() { navigation.requestedSettingsDisclosure.set(SettingsDisclosure::advancedLayoutControls); }
    bool disclosureRequested() const { return navigation.requestedSettingsDisclosure.get().has_value(); }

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
    const Subscription changes = model.observe([&] { heard.push_back(model.selection()); });

    model.pick(Pane::menuBarLayout);
    EXPECT_EQ(model.selection(), Pane::general) << "not during the list's own update";
    EXPECT_TRUE(disclosureRequested());
    runPendingPicks();
    EXPECT_EQ(model.selection(), Pane::menuBarLayout);
    EXPECT_FALSE(disclosureRequested());
    EXPECT_THAT(heard, ::testing::ElementsAre(Pane::menuBarLayout));
    EXPECT_EQ(defaults.stringValue("LastSettingsPane"), "Menu Bar Layout");
    EXPECT_EQ(model.title(), "Layout");
}

TEST_F(SettingsNavigationTest, APickOfTheSelectedPaneDoesNothingAndAPickOutlivingTheModelIsDropped) {
    requestDisclosure();
    model.pick(Pane::general);
    runPendingPicks();
    EXPECT_TRUE(disclosureRequested()) << "no task ran for the selected pane";

    {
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

    navigation.settingsNavigationIdentifier.set(Pane::tools);
    model.goForward();
    EXPECT_EQ(model.title(), "Trigger Sources");
    EXPECT_EQ(defaults.stringValue("LastSettingsPane"), "Developer");
}

TEST_F(SettingsNavigationTest, SimpleModeShowsOnePaneAtATimeAndSwitchesTheLayoutAtOnce) {
    navigation.settingsNavigationIdentifier.set(Pane::advanced);
    int changes = 0;
    const Subscription heard = model.observe([&] { ++changes; });

    general.simpleMode.set(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.layout(), Layout::single);
    EXPECT_EQ(model.detailPane(), Pane::advanced);
    EXPECT_EQ(model.title(), "Advanced");
    model.returnToGeneral();
    EXPECT_EQ(model.detailPane(), std::nullopt) << "the Simple mode pane";
    EXPECT_EQ(model.title(), "Settings");

    general.simpleMode.set(false);
    EXPECT_EQ(model.layout(), Layout::split);
    EXPECT_EQ(model.detailPane(), Pane::general);
    EXPECT_EQ(model.title(), "General");
}

TEST_F(SettingsNavigationTest, AChosenResultSetsOrWithdrawsTheDisclosureThenSelectsItsPane) {
    model.showResult(Pane::menuBarLayout, SettingsDisclosure::advancedLayoutControls);
    EXPECT_EQ(model.selection(), Pane::menuBarLayout);
    EXPECT_TRUE(disclosureRequested());
    model.showResult(Pane::menuBarLayout, std::nullopt);
    EXPECT_EQ(model.selection(), Pane::menuBarLayout);
    EXPECT_FALSE(disclosureRequested());
}

// The settings view drawn offscreen over the same state, driven through its widgets.
class SettingsViewTest : public SettingsNavigationTest {
protected:
    // Made before the view, which needs it.
    QApplication& application = test::offscreenApplication();

    template <class Widget = QWidget>
    Widget& part(const char* name) const {
        auto* found = view->findChild<Widget*>(name);
        if (!found) throw std::runtime_error(std::string("no ") + name);
        return *found;
    }
    QString shownPane() const { return part<QLabel>("settingsPanePlaceholder").text(); }
    QString title() const { return part<QLabel>("settingsNavigationTitle").text(); }

    std::unique_ptr<SettingsView> view = [this] {
        auto made = std::make_unique<SettingsView>(navigation, general, loop);
        made->resize(950, 650);
        made->show();
        return made;
    }();
};

TEST_F(SettingsViewTest, TheSidebarListsTheTwelvePanesAndItsArrowKeysPickTheNextRowOnALaterPass) {
    auto& sidebar = part<QListWidget>("settingsSidebar");
    ASSERT_EQ(sidebar.count(), static_cast<int>(kAllSettingsPanes.size()));
    EXPECT_EQ(sidebar.item(2)->data(Qt::AccessibleTextRole).toString(), "Layout");
    EXPECT_EQ(sidebar.item(10)->data(Qt::AccessibleTextRole).toString(), "Trigger Sources");
    EXPECT_EQ(sidebar.sizeHint().width(), 180);
    EXPECT_EQ(sidebar.maximumWidth(), 220);
    EXPECT_EQ(sidebar.currentRow(), 0);

    sidebar.setFocus();
    QTest::keyClick(&sidebar, Qt::Key_Down);
    EXPECT_EQ(shownPane(), "General") << "the pick waits for a later pass";
    runPendingPicks();
    EXPECT_EQ(navigation.settingsNavigationIdentifier.get(), Pane::displays);
    EXPECT_EQ(shownPane(), "Displays");
    EXPECT_EQ(title(), "Displays");
}

TEST_F(SettingsViewTest, BackAndForwardFollowTheSelectionAndEachChangeOfPaneBuildsAFreshPane) {
    auto& back = part<QPushButton>("settingsBackButton");
    auto& forward = part<QPushButton>("settingsForwardButton");
    EXPECT_FALSE(back.isEnabled());
    const QPointer<QLabel> general = &part<QLabel>("settingsPanePlaceholder");
    QTest::mouseClick(&forward, Qt::LeftButton);
    EXPECT_EQ(shownPane(), "Displays");
    EXPECT_TRUE(general.isNull()) << "the former pane is gone, the shown one built anew";
    EXPECT_EQ(part<QListWidget>("settingsSidebar").currentRow(), 1);

    navigation.settingsNavigationIdentifier.set(Pane::about);
    EXPECT_FALSE(forward.isEnabled());
    EXPECT_TRUE(back.isEnabled());
    EXPECT_EQ(title(), "About");
}

TEST_F(SettingsViewTest, SimpleModeHidesTheSidebarAndNavigationAndItsBackShowsTheSimpleModePane) {
    navigation.settingsNavigationIdentifier.set(Pane::advanced);
    general.simpleMode.set(true);
    EXPECT_FALSE(part("settingsSidebar").isVisible());
    EXPECT_FALSE(part("settingsBackButton").isVisible());
    EXPECT_FALSE(part("settingsForwardButton").isVisible());
    auto& returnButton = part<QPushButton>("settingsReturnButton");
    ASSERT_TRUE(returnButton.isVisible());
    EXPECT_EQ(shownPane(), "Advanced");

    QTest::mouseClick(&returnButton, Qt::LeftButton);
    EXPECT_EQ(title(), "Settings");
    EXPECT_EQ(shownPane(), "Simple Mode");
    EXPECT_FALSE(returnButton.isVisible());

    general.simpleMode.set(false);
    EXPECT_TRUE(part("settingsSidebar").isVisible());
    EXPECT_EQ(shownPane(), "General");
}

// The panes' action buttons under the glass style, beside the same buttons without it.
class SettingsGlassButtonTest : public ::testing::Test {
protected:
    SettingsGlassButtonTest() { test::offscreenApplication(); }
};

TEST_F(SettingsGlassButtonTest, TheStyleWidensTheLabelOnlySidewaysAndKeepsTheButtonsStateAndAction) {
    QPushButton plain("Check for Updates");
    QPushButton styled("Check for Updates");
    SettingsGlassButtonStyle::apply(styled);
    EXPECT_EQ(styled.style(), &SettingsGlassButtonStyle::shared());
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
    EXPECT_FALSE(styled.grab().isNull());
}

}  // namespace
}  // namespace vell
