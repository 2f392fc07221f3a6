/*
 * Tests small view helpers on a simulated Mac: reports of window and frame changes, local key
 * monitors, window titles and space behaviour, one-time scenes and shared fonts. The fixture shows
 * a Qt window through the window layer, and a key goes from the simulated world past the
 * application's monitors to the focused field. Reports and window changes arrive later than the
 * call that causes them, so a test acts, settles and then checks. Monitors are counted at the
 * simulated window server rather than asked of the helper.
 */
#include "Platform/PlatformBinding.h"
#include "Vell/UI/Kit/LocalEventMonitor.h"
#include "Vell/UI/Kit/OnFrameChange.h"
#include "Vell/UI/Kit/OnWindowChange.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/OnceScene.h"
#include "Vell/UI/ZelWindow.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/ResourceBundle.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint16_t kReturnKey = 36;
constexpr EventMask kKeyDownMask = static_cast<EventMask>(1024);

// Views in a window of the application on the simulated MacBook, shown through the window layer, the application
// frontmost so that the person's keys reach it.
class ViewHelpersTest : public sim::test::SimulatedMacTest {
protected:
    ViewHelpersTest() {
        world.activate(vellPid());
        window.setGeometry(300, 200, 240, 80);
    }

    void settleWindows() {
        // Each round handles Qt's events first and then settles the simulation, so what one side
        // posts to the other is picked up in a later round.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // The application's monitors of key presses the window server holds.
    int keyDownMonitors() const {
        int count = 0;
        // The mask must equal the key-down mask exactly, so a tap that listens for further event
        // types is not counted. Each matching tap adds its comparison's true as 1.
        for (const auto& tap : world.taps()) count += tap.owner == vellPid() && tap.state.request.mask == kKeyDownMask;
        return count;
    }
    // The person types into the window, its field focused.
    void showFocusedField() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        QObject::connect(&field, &QLineEdit::returnPressed, [this] { ++returnsReceived; });
        window.show();
        window.activateWindow();
        field.setFocus();
        settleWindows();
    }
    void press(std::uint32_t key) {
        world.typeKey(key, {});
        settleWindows();
    }

    // Members are built in this order and destroyed in reverse. A QWidget needs the application to
    // exist first, and the field must go before the window, which would otherwise delete this
    // member as its child.
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    QWidget window;
    QLineEdit field;
    int returnsReceived = 0;
};

TEST_F(ViewHelpersTest, AWindowChangeIsReportedAfterTheMoveWithNoneOnRemoval) {
    QWidget view;
    std::vector<QWidget*> reported;
    onWindowChange(view, [&](QWidget* hosting) { reported.push_back(hosting); });
    view.setParent(&window);
    EXPECT_THAT(reported, IsEmpty()) << "not within the move";
    settle();
    EXPECT_THAT(reported, ElementsAre(&window));
    view.setParent(nullptr);
    settle();
    EXPECT_THAT(reported, ElementsAre(&window, nullptr));

    // This view already has a window when the helper is attached, and it is destroyed before
    // anything settles, so a pending report must not outlive it.
    auto passing = std::make_unique<QWidget>(&window);
    int calls = 0;
    onWindowChange(*passing, [&](QWidget*) { ++calls; });
    passing.reset();
    settle();
    EXPECT_EQ(calls, 0) << "a view gone before its report reports nothing";
}

TEST_F(ViewHelpersTest, AFrameChangeIsReportedOnlyWhenTheFrameChanges) {
    QWidget view(&window);
    window.show();
    settleWindows();
    std::vector<Rect> frames;
    onFrameChange(view, [&](const Rect& frame) { frames.push_back(frame); });
    Observable<Rect> bound{Rect{}};
    onFrameChange(view, bound);
    // Only the first of these calls changes the size. The frame is reported in the view's own
    // coordinates, so its origin stays 0, 0 although the view moves to 5, 5.
    view.resize(100, 20);
    view.move(5, 5);
    view.resize(100, 20);
    view.updateGeometry();
    QCoreApplication::processEvents();
    EXPECT_THAT(frames, ElementsAre(makeRect(0, 0, 100, 20))) << "moved and laid out again at the same size";
    view.resize(60, 30);
    QCoreApplication::processEvents();
    EXPECT_THAT(frames, ElementsAre(makeRect(0, 0, 100, 20), makeRect(0, 0, 60, 30)));
    EXPECT_EQ(bound.get(), makeRect(0, 0, 60, 30));
}

TEST_F(ViewHelpersTest, ALocalMonitorIsInstalledExactlyWhileEnabled) {
    LocalEventMonitorModifier& modifier =
        localEventMonitor(window, platform.events(), kKeyDownMask, false, [](const Event& event) { return std::optional(event); });
    EXPECT_EQ(keyDownMonitors(), 0) << "disabled from the start: none installed";
    // The repeated values show that enabling twice installs no second monitor and disabling twice
    // does no harm. The last value leaves one monitor in place for the count of two below.
    for (const bool enabled : {true, true, false, true, false, false, true}) {
        modifier.setEnabled(enabled);
        EXPECT_EQ(keyDownMonitors(), enabled ? 1 : 0);
    }
    {
        QWidget passing;
        localEventMonitor(passing, platform.events(), kKeyDownMask, true, [](const Event& event) { return std::optional(event); });
        EXPECT_EQ(keyDownMonitors(), 2);
    }
    EXPECT_EQ(keyDownMonitors(), 1) << "removed with its view";
}

TEST_F(ViewHelpersTest, AKeyDownActionThatAnswersFalseSwallowsItsKeyOnly) {
    showFocusedField();
    int runs = 0;
    onKeyDown(field, platform.events(), kReturnKey, true, [&] {
        ++runs;
        return false;
    });
    // The letters pass the same monitor, so the single run counted below also shows that the
    // action ignores other keys.
    world.typeText("ab");
    settleWindows();
    press(kReturnKey);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(returnsReceived, 0) << "swallowed";
    EXPECT_EQ(field.text(), "ab") << "other keys reach the field unchanged";
}

TEST_F(ViewHelpersTest, AKeyDownActionThatAnswersTruePassesItsKeyOn) {
    showFocusedField();
    int runs = 0;
    LocalEventMonitorModifier& modifier = onKeyDown(field, platform.events(), kReturnKey, true, [&] {
        ++runs;
        return true;
    });
    press(kReturnKey);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(returnsReceived, 1);
    modifier.setEnabled(false);
    press(kReturnKey);
    EXPECT_EQ(runs, 1) << "disabled: the action does not run";
    EXPECT_EQ(returnsReceived, 2);
}

TEST_F(ViewHelpersTest, TheApplicationsWindowsTellTheWindowServerTheyMoveToTheActiveSpace) {
    ZelWindow settings(ZelWindowIdentifier::settings, new QWidget);
    settings.show();
    settleWindows();
    const sim::Window* listed = nullptr;
    for (const sim::WindowNumber number : world.windows().frontToBack()) {
        const sim::Window* candidate = world.windows().find(number);
        // Owner and title together pick the settings window out of the whole list. Without a match
        // the pointer stays null, and the assertion below ends the test before it is read.
        if (candidate->owner == vellPid() && candidate->title == titleOf(ZelWindowIdentifier::settings).toStdString()) {
            listed = candidate;
        }
    }
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->collectionBehavior & collectionBehaviors::moveToActiveSpace,
              collectionBehaviors::moveToActiveSpace);
}

TEST_F(ViewHelpersTest, TheSettingsWindowIsTitledWithTheApplicationsDisplayName) {
    // The two names differ so that the title shows which of them was read.
    const ResourceBundle renamed({{"CFBundleDisplayName", ResourceBundle::string("Vell Beta")},
                                  {"CFBundleName", ResourceBundle::string("Vell")}});
    EXPECT_EQ(titleOf(ZelWindowIdentifier::settings, renamed.bundle()), "Vell Beta");
    EXPECT_EQ(titleOf(ZelWindowIdentifier::permissions, renamed.bundle()), "Permissions");
}

TEST_F(ViewHelpersTest, ASceneRunsItsActionAtItsFirstSetUpOnly) {
    int runs = 0;
    QWidget opened;
    OnceScene scene = once([&] {
        ++runs;
        opened.show();
        // The action can name the scene it is stored in because it runs only from setUp, after the
        // scene is built. This nested call would recurse without end if the scene noted its run
        // only after the action returned.
        scene.setUp();
    });
    EXPECT_EQ(runs, 0) << "not before the set-up";
    scene.setUp();
    EXPECT_EQ(runs, 1) << "a set-up from within the action runs nothing";
    EXPECT_TRUE(opened.isVisible());
    opened.close();
    scene.setUp();
    EXPECT_EQ(runs, 1) << "set up again";
    EXPECT_FALSE(opened.isVisible());
}

TEST_F(ViewHelpersTest, TheSharedFontsFollowTheTextStylesAndAreMadeOnce) {
    // The addresses are compared, since two equal fonts made separately would pass a comparison by
    // value.
    EXPECT_EQ(&sharedFonts::title(), &sharedFonts::title());
    EXPECT_EQ(sharedFonts::semiboldHeadline().weight(), QFont::DemiBold);
    EXPECT_GT(sharedFonts::title().pointSizeF(), sharedFonts::body().pointSizeF());
    EXPECT_GT(sharedFonts::systemBody().pointSizeF(), sharedFonts::callout().pointSizeF());
    EXPECT_GT(sharedFonts::callout().pointSizeF(), sharedFonts::subheadline().pointSizeF());
    EXPECT_GT(sharedFonts::subheadline().pointSizeF(), sharedFonts::caption().pointSizeF());
    EXPECT_EQ(sharedFonts::caption2().pointSizeF(), sharedFonts::caption().pointSizeF());
}

}  // namespace
}  // namespace vell::test
