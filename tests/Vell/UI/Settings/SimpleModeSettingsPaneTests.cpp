/*
 * Builds a Simple mode pane offscreen from models the fixture holds, then drives it from both
 * ends. Some tests change a model, such as the system's hiding of the menu bar or the granted
 * permissions, and look at which sections show. Others click the pane's own widgets and look at
 * what reached the model. Permission answers are decided before a pane is made or picked up by a
 * later poll, and a change made while the pane is up is followed by settleWindows() before
 * visibility is checked.
 */
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/LoginItems/LoginItemService.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Settings/SimpleModeSettingsPane.h"
#include "tests/Vell/UI/Support/LayoutBarsWorld.h"
#include "tests/Vell/UI/Support/SettingsPaneFixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The person's login item as the test keeps it.
class KeptLoginItem final : public LoginItemService {
public:
    // Derived from the flag on each call, so registering or unregistering shows at the next read.
    // The other statuses are never reported.
    LoginItemStatus status() const override { return registered ? LoginItemStatus::enabled : LoginItemStatus::notRegistered; }
    void registerItem() override { registered = true; }
    void unregisterItem() override { registered = false; }

    bool registered = false;
};

// The Simple mode pane over general settings of the test's domain, the simulated Mac's permissions and layout
// sections over a played item cache, laid out offscreen.
class SimpleModeSettingsPaneTest : public test::SettingsPaneTest {
protected:
    SimpleModeSettingsPane* showPane() {
        // Permissions that exist already are used again, with the answers they hold. A test that
        // wants newly decided answers in a new pane resets them first.
        AppPermissions& made = permissions ? *permissions : makePermissions();
        pane = show(new SimpleModeSettingsPane(
            {.settings = general,
             .isMenuBarHiddenBySystem = hiddenBySystem,
             .layoutBars = [this] { return LayoutBarsSectionDependencies{played.dependencies(), [](MenuBarSectionName) {
                                                                                return new QWidget;
                                                                            }}; },
             .layoutReset = [this] {
                 // A reset ends at once with 0 and touches nothing, since the tests check only
                 // whether these controls show.
                 return LayoutResetControlsDependencies{[](LayoutResetTarget) -> Task<int> { co_return 0; }, resets, loop};
             },
             .layoutResetInputs = {.controlItemsMissing = controlItemsMissing,
                                   .alwaysHiddenEnabled = settings.enableAlwaysHiddenSection.observable()},
             .loginItem = loginItem,
             .fileAccess = SecurityScopedResources::system(),
             .permissions = made.allPermissions(),
             .checkForUpdates = [this] { ++updateChecks; },
             .version = "5.1"}));
        return pane;
    }
    // The titles of the permission rows, in order.
    std::vector<std::string> permissionRows() const {
        // Goes from each Enable button to the widget around it and takes every label there that
        // has text, so a row counts by its button, whether or not it is visible. Buttons carry no
        // title themselves, which is why the labels are read.
        std::vector<std::string> titles;
        for (QPushButton* enable : pane->enableButtons()) {
            for (QLabel* label : enable->parentWidget()->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) titles.push_back(label->text().toStdString());
            }
        }
        return titles;
    }
    // Whether a section with this header shows (the section kit holds each header in a "sectionHeader").
    bool sectionTitled(const QString& title) const {
        // The title must match exactly and its header must be visible. isVisible() is also false
        // when something around the header is hidden, so a title inside a hidden section does not
        // count.
        for (const QWidget* heading : pane->findChildren<QWidget*>("sectionHeader")) {
            for (const QLabel* header : heading->findChildren<QLabel*>()) {
                if (header->text() == title && heading->isVisible()) return true;
            }
        }
        return false;
    }

    GeneralSettings general{notifications, defaults};
    Observable<bool> hiddenBySystem{false};
    ObservedProperty<bool> controlItemsMissing{false};
    test::LayoutBarsWorld played{loop};
    TaskSet resets;
    KeptLoginItem loginItem;
    int updateChecks = 0;
    SimpleModeSettingsPane* pane = nullptr;
};

TEST_F(SimpleModeSettingsPaneTest, TheSectionsFollowThePermissionsAndTheSystemsHidingOfTheMenuBar) {
    // The last case turns everything round at once: with nothing granted and the bar hidden by the
    // system, the notice replaces both layout parts and two permission rows show.
    const struct {
        bool accessibility, screenRecording, hiddenBySystem;
        std::vector<std::string> permissionRows;
    } cases[] = {
        {true, true, false, {}},
        {true, false, false, {"Screen Recording"}},
        {false, false, true, {"Accessibility", "Screen Recording"}},
    };
    for (const auto& testCase : cases) {
        // The row counts 0, 1 and 2 differ between the cases, so the number alone names the
        // failing one.
        SCOPED_TRACE(testCase.permissionRows.size());
        decide(testCase.accessibility, testCase.screenRecording);
        // Without this the second round would show the pane over the first round's permissions,
        // and the answers just decided would not be read afresh.
        permissions.reset();
        hiddenBySystem.set(testCase.hiddenBySystem);
        showPane();
        EXPECT_EQ(pane->hiddenMenuBarNotice()->isVisible(), testCase.hiddenBySystem);
        EXPECT_EQ(pane->layoutBars()->isVisible(), !testCase.hiddenBySystem);
        EXPECT_EQ(pane->layoutReset()->isVisible(), !testCase.hiddenBySystem);
        EXPECT_EQ(permissionRows(), testCase.permissionRows);
        EXPECT_EQ(pane->permissionsSection()->isVisible(), !testCase.permissionRows.empty());
        EXPECT_TRUE(sectionTitled("Behavior"));
        EXPECT_TRUE(sectionTitled(QString::fromStdString(settingsAppName())));
        EXPECT_TRUE(sectionTitled("About"));
        // The old pane goes before the next round resets the permissions it was built on.
        delete pane;
        settleWindows();
    }
}

TEST_F(SimpleModeSettingsPaneTest, AGrantedPermissionLosesItsRowAndTheLayoutComesBackWhenTheSystemStopsHidingTheBar) {
    hiddenBySystem.set(true);
    showPane();
    const auto* notice = pane->findChild<QLabel*>("hiddenMenuBarNotice");
    EXPECT_EQ(notice->text().toStdString(),
              settingsAppName() + " cannot arrange menu bar items in automatically hidden menu bars.");
    hiddenBySystem.set(false);
    settleWindows();
    EXPECT_FALSE(pane->hiddenMenuBarNotice()->isVisible());
    EXPECT_TRUE(pane->layoutBars()->isVisible());

    // Stops the test here if the rows are missing, because front() on an empty list is undefined.
    ASSERT_THAT(permissionRows(), ElementsAre("Accessibility", "Screen Recording"));
    pane->enableButtons().front()->click();
    settleWindows();
    EXPECT_FALSE(world.openedURLs().empty()) << "Enable opens the permission's page in System Settings";
    // Clicking Enable grants nothing by itself. The new answer reaches the pane at the next poll,
    // so the clock moves one interval before the rows are read again.
    decide(true, false);
    time.advance(Permission::kPollInterval);
    settleWindows();
    EXPECT_THAT(permissionRows(), ElementsAre("Screen Recording"));
    decide(true, true);
    time.advance(Permission::kPollInterval);
    settleWindows();
    EXPECT_THAT(permissionRows(), IsEmpty());
    EXPECT_FALSE(pane->permissionsSection()->isVisible());
}

TEST_F(SimpleModeSettingsPaneTest, TheSimpleModeSwitchAndCheckForUpdatesReachTheirModels) {
    general.simpleMode.set(true);
    showPane();
    auto* simpleMode = pane->findChild<QCheckBox*>("simpleMode");
    ASSERT_NE(simpleMode, nullptr);
    EXPECT_TRUE(simpleMode->isChecked());
    // The box started checked from the setting, so one click must turn the setting off, and it is
    // read back without waiting for events.
    simpleMode->click();
    EXPECT_FALSE(general.simpleMode.get());
    pane->checkForUpdatesButton()->click();
    EXPECT_EQ(updateChecks, 1);
}

}  // namespace
}  // namespace vell
