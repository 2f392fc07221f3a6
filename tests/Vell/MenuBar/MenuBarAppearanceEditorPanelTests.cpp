/*
 * Drives the appearance editor's popover through a real panel object on a simulated MacBook and
 * checks which windows are visible afterwards. The fixture wires the panel to the manager, the
 * platform and a colour panel handed over by a callback that counts its calls. A test shows the
 * popover, changes the configuration or presses somewhere, then calls settleAll before looking,
 * because windows open, resize and close in work that is still pending when a call returns. The
 * popover's size follows the configuration in force, and the colour panel's visibility is tied to
 * the popover's.
 */
#include "Platform/AppKit/Popover.h"
#include "Platform/Screens/Screens.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorPanelContent.h"
#include "tests/Vell/MenuBar/AppearanceEditorFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QTest>

namespace vell::test {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;

// The panel set up as the application sets it up, on the simulated MacBook; Done closes it as the menu-bar
// manager's action does.
class MenuBarAppearanceEditorPanelTest : public AppearanceEditorTest {
protected:
    // The callbacks capture this and touch the counters, which are initialised before this body
    // runs. Setup must come before show, and it must not fetch the colour panel, which the first
    // test checks by finding the counter still at 0.
    MenuBarAppearanceEditorPanelTest() {
        world.activate(vellPid());
        editorPanel.performSetup(menuBarAppearanceEditorPanelContent(
            {manager, platform.host(), platform.workspace(), hiddenBySystem, [] { return true; }},
            {platform.events(), platform.host(), [this] { ++activations; }}, [this]() -> ColorPanel& {
                ++colorPanelFetches;
                return panel;
            }));
    }
    // Closes the panel while the base fixture and its simulated Mac still exist, and lets the
    // closing finish before the members the callbacks use are destroyed.
    ~MenuBarAppearanceEditorPanelTest() override {
        editorPanel.close();
        settleAll();
    }

    // The second argument is what Done runs. It closes the panel through the same call the
    // destructor uses.
    void show() {
        editorPanel.show(screenOf(builtIn), [this] { editorPanel.close(); });
        settleAll();
    }
    int shownPopovers() const {
        int shown = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            // The comparison adds 1 for a visible popover and 0 otherwise, so a replaced popover
            // that is hidden but not yet deleted does not count.
            shown += widget->objectName() == "popover" && widget->isVisible();
        }
        return shown;
    }

    Observable<bool> hiddenBySystem{false};
    int activations = 0;
    int colorPanelFetches = 0;
    // Declared last and so destroyed first, while the observable and the counters its callbacks
    // refer to are still alive.
    MenuBarAppearanceEditorPanel editorPanel;
};

TEST_F(MenuBarAppearanceEditorPanelTest, OnePopoverAtATimeBelowTheMenuBarSizedByTheConfigurationInForce) {
    EXPECT_EQ(colorPanelFetches, 0) << "no colour panel before an editor needs one";
    show();
    EXPECT_GT(colorPanelFetches, 0);
    Popover* first = editorPanel.popover();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->contentSize(), (Size{525, 587}));
    EXPECT_EQ(activations, 1);
    const QRect frame = first->window()->geometry();
    const vell::Screen screen = screenOf(builtIn);
    EXPECT_EQ(frame.size(), QSize(525, 587 + Popover::kArrowHeight)) << "the content under the arrow";
    EXPECT_NEAR(frame.center().x(), screen.visibleFrame.midX(), 1);
    // Qt measures the top edge downwards from the screen's top, while the screen's frames measure
    // upwards, so the expected top is the gap between the two maxY values. With 900 and 876, for
    // example, the popover would start at 24.
    EXPECT_NEAR(frame.top(), screen.frame.maxY() - screen.visibleFrame.maxY(), 1) << "just below the menu bar";

    show();
    // Showing again builds a new popover rather than reusing the old one. The old pointer is only
    // compared, not dereferenced, since its object may be gone.
    EXPECT_NE(editorPanel.popover(), first);
    EXPECT_EQ(shownPopovers(), 1);
    EXPECT_TRUE(editorPanel.anchorWindow().window()->isVisible()) << "the replaced popover's close leaves the anchor";

    Configuration dynamic = manager.effectiveConfiguration.get();
    dynamic.isDynamic = true;
    dynamic.lightModeConfiguration.backgroundKind = dynamic.darkModeConfiguration.backgroundKind =
        MenuBarBackgroundKind::none;
    manager.setEditedConfiguration(dynamic);
    settleAll();
    // The open popover grows by 200 points, from 587 to 787, without another show, and its window
    // keeps the arrow's height on top of that.
    EXPECT_EQ(editorPanel.popover()->contentSize(), (Size{525, 787}));
    EXPECT_EQ(editorPanel.popover()->window()->height(), 787 + Popover::kArrowHeight);
}

TEST_F(MenuBarAppearanceEditorPanelTest, TheColourPanelStaysWhileThePopoverShowsAndClosesWithIt) {
    Configuration solid = manager.effectiveConfiguration.get();
    solid.staticConfiguration.backgroundKind = MenuBarBackgroundKind::solid;
    manager.setConfiguration(solid);
    show();
    // This window pointer serves until Done is clicked. Afterwards the panel holds no popover, so
    // the later checks go through the panel and the list of top-level widgets instead.
    QWidget* popover = editorPanel.popover()->window();
    QTest::mouseClick(popover->findChild<QWidget*>("backgroundColorWell"), Qt::LeftButton);
    settleAll();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(editorPanel.popover()->isShown());
    popover->findChild<QPushButton*>("done")->click();
    settleAll();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(editorPanel.popover(), nullptr);
    EXPECT_EQ(shownPopovers(), 0);
    EXPECT_FALSE(editorPanel.anchorWindow().window()->isVisible());
}

TEST_F(MenuBarAppearanceEditorPanelTest, APressInTheColourPanelLeavesThePopoverOpen) {
    Configuration solid = manager.effectiveConfiguration.get();
    solid.staticConfiguration.backgroundKind = MenuBarBackgroundKind::solid;
    manager.setConfiguration(solid);
    show();
    QTest::mouseClick(editorPanel.popover()->window()->findChild<QWidget*>("backgroundColorWell"), Qt::LeftButton);
    settleAll();
    // Without a visible colour panel the press below would land elsewhere, and a press elsewhere
    // closes the popover, so the test stops here.
    ASSERT_TRUE(panel.isVisible());
    const QRect colours = panel.dialog().geometry();
    click(Point{static_cast<double>(colours.center().x()), static_cast<double>(colours.center().y())});
    settleAll();
    EXPECT_TRUE(editorPanel.popover()->isShown()) << "a window of Vell's own";
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(MenuBarAppearanceEditorPanelTest, APressElsewhereClosesThePopover) {
    show();
    ASSERT_TRUE(editorPanel.popover()->isShown());
    // The popover is 525 wide and centred, so it starts at the middle minus 262.5. A press at x =
    // 100 is left of it on a screen whose middle lies beyond 362.5.
    click(Point{100, 600});
    settleAll();
    // Unlike after Done, the panel still holds the popover object here, hidden, so it can be asked
    // whether it is shown.
    EXPECT_FALSE(editorPanel.popover()->isShown());
    EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace vell::test
