/*
 * Clicks through the permissions window as a person would and checks what it shows and what it
 * passes on. The stored hasCompletedFirstLaunch decides whether the window opens with the tour or
 * directly with the permissions. Clicks end in settings, in the simulated system or in the
 * application state, and two subscriptions append to one list so that the order of these effects
 * can be compared. Permission decisions reach the window by polling, so a test has to advance the
 * simulated time before it looks.
 */
#include "Vell/App/AppState.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/UI/PermissionsWindow.h"
#include "Vell/UI/PermissionsWindowModel.h"
#include "Vell/UI/Tour/VellOnboardingTour.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gmock/gmock.h>

#include <filesystem>

namespace vell {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// The permissions window of Vell on a simulated Mac, drawn offscreen, with what the person does in it recorded:
// the settings written and the hand-overs to the application state, seen as the dismissal of the window it asks for.
class PermissionsWindowTest : public test::AppStateTest {
protected:
    // Qt needs an application object before the first widget is made. That holds here because the
    // window is created later, in openWindow().
    PermissionsWindowTest() { test::offscreenApplication(); }

    // The window is made on request and not in the constructor, so that a test can store settings
    // first that change what it opens with.
    ZelWindow& openWindow() {
        window = makePermissionsWindow(model);
        window->show();
        return *window;
    }
    // Throws for a missing button, so the test fails with the button's name instead of using a
    // null pointer. Hidden buttons are found too, which the checks with isHidden() need.
    QPushButton& button(const char* name) const {
        auto* found = window->findChild<QPushButton*>(name);
        if (!found) throw std::runtime_error(std::string("no button ") + name);
        return *found;
    }
    // Settles after the press, so callers can check its effects on the next line.
    void click(const char* name) {
        QTest::mouseClick(&button(name), Qt::LeftButton);
        settle();
    }

    // Declared before the window made from it, so it is destroyed after that window.
    PermissionsWindowModel model{{.permissions = appState->permissions(),
                                  .onboarding = *appState,
                                  .workspace = platform.workspace(),
                                  .host = platform.host(),
                                  .defaults = defaults}};
    // The onboarding keys written and the hand-overs ("completeOnboarding"), in order; the managers' own keys
    // written on the way are not the window's.
    std::vector<std::string> happened;
    // This subscription and the next append to the list above, so both are declared after it and
    // end before it goes.
    Subscription writes = defaults.observe([this](const std::vector<DefaultsChange>& changes) {
        for (const DefaultsChange& change : changes) {
            if (change.key == "hasSeenOnboarding" || change.key == "hasCompletedFirstLaunch") happened.push_back(change.key);
        }
    });
    Subscription completions = appState->windowDismissals().sink([this](ZelWindowIdentifier window) {
        if (window == ZelWindowIdentifier::permissions) happened.push_back("completeOnboarding");
    });
    // Declared last and so destroyed first, while the model and the subscriptions still exist.
    std::unique_ptr<ZelWindow> window;
};

TEST_F(PermissionsWindowTest, AFirstLaunchShowsTheTourAndMarksItSeenBeforeHandingOver) {
    ZelWindow& shown = openWindow();
    EXPECT_EQ(shown.objectName(), "PermissionsWindow");
    EXPECT_EQ(shown.windowTitle(), "Permissions");
    const Qt::WindowFlags flags = shown.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << "a window with a hidden title bar still closes";
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint) << "and minimises";
    EXPECT_EQ(shown.size(), QSize(608, 480)) << "the window keeps its content's size, with no title bar above it";
    // Equal smallest and largest sizes are what keep the person from resizing the window.
    EXPECT_EQ(shown.minimumSize(), shown.maximumSize());

    auto* tour = shown.findChild<QStackedWidget*>();
    ASSERT_NE(tour, nullptr);
    EXPECT_NE(dynamic_cast<VellOnboardingTour*>(tour->currentWidget()), nullptr) << "the tour comes first";
    click("tourPrimaryButton");  // Continue, to the first feature slide
    time.advance(400ms);
    click("tourPrimaryButton");  // Get Started
    EXPECT_EQ(shown.findChildren<QPushButton*>("permissionsQuitButton").size(), 0u) << "the tour offers no quit";
    click("permissionsContinueButton");
    EXPECT_THAT(happened, ::testing::IsEmpty()) << "no going on without accessibility";
    // Grants accessibility and leaves screen recording denied, which is enough to go on. The three
    // seconds give the polling time to notice.
    decide(true, false);
    time.advance(3s);
    click("permissionsContinueButton");
    // The tour is marked seen before the first launch is marked complete, and the dismissal comes
    // after both writes.
    EXPECT_THAT(happened, ElementsAre("hasSeenOnboarding", "hasCompletedFirstLaunch", "completeOnboarding"))
        << "the settings report changes only, so the second write of \"hasSeenOnboarding\" does not show";
}

// A hidden title bar still draws the buttons at the window's top-left corner, over the content: close and minimise
// as the window has them, zoom greyed, the window's size being fixed.
TEST_F(PermissionsWindowTest, TheHiddenTitleBarsButtonsStandOverTheContentsTopLeftCorner) {
    ZelWindow& shown = openWindow();
    const auto* close = shown.findChild<QAbstractButton*>("windowCloseButton");
    const auto* minimize = shown.findChild<QAbstractButton*>("windowMinimizeButton");
    const auto* zoom = shown.findChild<QAbstractButton*>("windowZoomButton");
    ASSERT_TRUE(close && minimize && zoom);
    // Positions are mapped to the window, so they hold whatever widget the buttons sit in. Close
    // and minimise start 20 pixels apart on the same height.
    EXPECT_EQ(close->mapTo(&shown, QPoint(0, 0)), QPoint(8, 8));
    EXPECT_EQ(minimize->mapTo(&shown, QPoint(0, 0)), QPoint(28, 8));
    EXPECT_TRUE(close->isVisible() && close->isEnabled());
    EXPECT_TRUE(minimize->isVisible() && minimize->isEnabled());
    EXPECT_TRUE(zoom->isVisible());
    EXPECT_FALSE(zoom->isEnabled());
    const QImage drawn = shown.grab().toImage();
    // The button's geometry is relative to its parent, so the parent's position is added to find
    // the button's centre in the picture. Content painted over the button would give another
    // colour there.
    EXPECT_EQ(drawn.pixelColor(close->geometry().center() + close->parentWidget()->pos()), QColor(255, 95, 87))
        << "drawn over the content, not under it";
}

TEST_F(PermissionsWindowTest, LaterLaunchesShowThePermissionsWhichTheButtonsGrantContinueAndQuit) {
    // Has to be stored before the window is made. The subscription already listens, so this write
    // also becomes the first entry in the list.
    defaults.set("hasCompletedFirstLaunch", true);
    ZelWindow& shown = openWindow();
    EXPECT_EQ(shown.findChild<QStackedWidget*>(), nullptr);
    EXPECT_EQ(shown.findChild<QLabel*>("permissionTitle0")->text(), "Accessibility");
    EXPECT_EQ(shown.findChild<QLabel*>("permissionTitle1")->text(), "Screen Recording");
    EXPECT_TRUE(button("permissionGrantButton0").isEnabled());

    // The button only makes the system prompt and opens the settings page; the permission itself
    // changes with the decision further down.
    click("permissionGrantButton0");
    EXPECT_EQ(world.accessibilityPromptCount("com.dravik.Vell"), 1);
    EXPECT_THAT(world.openedURLs(),
                ElementsAre(::testing::Field(&sim::World::OpenedURL::url, "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));
    decide(true, false);
    time.advance(3s);
    EXPECT_TRUE(button("permissionGrantButton0").isHidden()) << "the card follows the polling";
    // isHidden() asks for the widget's own state, so the answer does not depend on whether its
    // parents are shown.
    EXPECT_FALSE(shown.findChild<QWidget*>("permissionGrantedLabel0")->isHidden());
    EXPECT_FALSE(button("permissionGrantButton1").isHidden());

    const test::TemporaryFolder pictures("snapshots");
    const auto screenshot = pictures.path() / "PermissionsWindow.png";
    // Checks that the window can be drawn and saved as a picture, not what the picture shows.
    EXPECT_TRUE(shown.grab().save(QString::fromStdString(screenshot.string())));

    click("permissionsContinueButton");
    // The first entry is this test's own write from the start; Continue adds the other two.
    EXPECT_THAT(happened, ElementsAre("hasCompletedFirstLaunch", "hasSeenOnboarding", "completeOnboarding"));
    // The fixture still owns the window after the hand-over, so its Quit button can be pressed.
    click("permissionsQuitButton");
    EXPECT_EQ(world.process(vellPid()), nullptr) << "the system was told that the application quits";
}

}  // namespace
}  // namespace vell
