/*
 * Checks a patch that keeps the settings window's sidebar from collapsing and leaves other answers
 * to the platform. The fixture installs it as each test is set up; the tests then collapse the
 * sidebar by call and by dragging the divider, or ask an item directly.
 */
#include "Vell/Windowing/SplitViewCollapsePatch.h"

#include "tests/Platform/AppKit/SplitViewFixture.h"

namespace vell {
namespace {

class SplitViewCollapsePatchTest : public test::SplitViewFixture {
protected:
    SplitViewCollapsePatchTest() { installSplitViewCollapsePatch(); }
};

TEST_F(SplitViewCollapsePatchTest, OnlyTheSettingsWindowsSidebarIsKeptFromCollapsing) {
    const struct {
        const char* window;
        bool sidebarCollapses;
    } cases[] = {{"SettingsWindow", false}, {"", true}, {"AboutWindow", true}, {"settingswindow", true}};
    for (const auto& testCase : cases) {
        window->setObjectName(testCase.window);
        EXPECT_EQ(splitView->setCollapsed(sidebar, true), testCase.sidebarCollapses) << testCase.window;
        // Opens a sidebar that did collapse, so that the drag below starts from the same layout in
        // each case.
        splitView->setCollapsed(sidebar, false);
        restoreSizes();

        dragDivider(-300);
        EXPECT_EQ(splitView->isCollapsed(sidebar), testCase.sidebarCollapses) << testCase.window << ", dragged";
        restoreSizes();
    }
}

TEST_F(SplitViewCollapsePatchTest, ElsewhereItemsAnswerAsThePlatformDoes) {
    sidebar.setCanCollapse(false);
    EXPECT_FALSE(swizzledCanCollapse(sidebar));
    EXPECT_FALSE(swizzledCanCollapse(content)) << "a standard pane may not collapse";
    content.setCanCollapse(true);
    EXPECT_TRUE(swizzledCanCollapse(content));

    delete contentView;
    EXPECT_TRUE(swizzledCanCollapse(content)) << "an item whose view is gone is in no window";
}

TEST_F(SplitViewCollapsePatchTest, InstallingAgainKeepsThePatch) {
    window->setObjectName(kSettingsWindowIdentifier);
    installSplitViewCollapsePatch();
    // After two installs the patched answer is still no and the platform's own still yes; swapping
    // the two a second time would turn them round.
    EXPECT_FALSE(sidebar.canCollapse());
    EXPECT_TRUE(sidebar.platformCanCollapse());
}

}  // namespace
}  // namespace vell
