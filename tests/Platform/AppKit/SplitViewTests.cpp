/*
 * Checks when the panes of a split view collapse, by call and by dragging the divider, and how an
 * installed policy overrules what an item would answer itself. The tests share the fixture's
 * window, whose sidebar starts 180 wide with a minimum of 120. The policy is static state on
 * SplitViewItem rather than part of the fixture, so it has to be cleared between tests.
 */
#include "tests/Platform/AppKit/SplitViewFixture.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vell {
namespace {

class SplitViewTest : public test::SplitViewFixture {
protected:
    // The policy installed below captures a test's locals by reference, so it must not outlive
    // that test.
    ~SplitViewTest() override { SplitViewItem::exchangeCollapsePolicy({}); }
};

TEST_F(SplitViewTest, ASidebarCollapsesAndComesBackAtItsSize) {
    EXPECT_TRUE(sidebar.canCollapse());
    EXPECT_TRUE(splitView->setCollapsed(sidebar, true));
    EXPECT_EQ(sidebarWidth(), 0);
    EXPECT_TRUE(splitView->isCollapsed(sidebar));
    EXPECT_TRUE(splitView->setCollapsed(sidebar, true)) << "already collapsed";

    // The result is the state after the call, not whether the call changed anything: expanding
    // answers false, and so does a refused collapse.
    EXPECT_FALSE(splitView->setCollapsed(sidebar, false));
    EXPECT_EQ(sidebarWidth(), 180);
    EXPECT_FALSE(splitView->isCollapsed(sidebar));
}

TEST_F(SplitViewTest, OnlyItemsThatMayCollapseCollapseByCallOrByDrag) {
    const struct {
        const char* name;
        SplitViewItem* item;
        std::optional<bool> canCollapse;  // none: as its behaviour allows
        int dragDistance;                 // of the divider, towards the item
        bool collapses;
    } cases[] = {
        {"sidebar", &sidebar, std::nullopt, -300, true},
        {"sidebar told it may not", &sidebar, false, -300, false},
        {"standard pane", &content, std::nullopt, 500, false},
        {"standard pane told it may", &content, true, 500, true},
    };
    for (const auto& testCase : cases) {
        // Puts both items back to their defaults, since an override from the previous row would
        // otherwise carry over.
        sidebar.setCanCollapse(true);
        content.setCanCollapse(false);
        if (testCase.canCollapse) testCase.item->setCanCollapse(*testCase.canCollapse);

        EXPECT_EQ(splitView->setCollapsed(*testCase.item, true), testCase.collapses) << testCase.name;
        splitView->setCollapsed(*testCase.item, false);
        EXPECT_EQ(splitView->sizes(), initialSizes()) << testCase.name;

        // Both distances overshoot the pane: -300 from a 180 sidebar passes the left edge, and 180
        // + 500 passes the right edge of the 600-wide view.
        dragDivider(testCase.dragDistance);
        EXPECT_EQ(splitView->isCollapsed(*testCase.item), testCase.collapses) << testCase.name << ", dragged";
        restoreSizes();
    }
}

TEST_F(SplitViewTest, AnInstalledPolicyAnswersForEveryItemAndCanDeferToThePlatform) {
    std::vector<const SplitViewItem*> asked;
    const auto previous = SplitViewItem::exchangeCollapsePolicy([&](const SplitViewItem& item) {
        asked.push_back(&item);
        return item.view() != sidebarView && item.platformCanCollapse();
    });
    EXPECT_FALSE(previous) << "items answered as the platform does";

    EXPECT_FALSE(sidebar.canCollapse());
    EXPECT_TRUE(sidebar.platformCanCollapse());
    dragDivider(-300);
    // The drag aims at 180 - 300, below zero, but a sidebar that may not collapse stops at its
    // minimum width.
    EXPECT_EQ(sidebarWidth(), 120) << "the policy is asked when a drag begins";
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), &sidebar) != asked.end());
    EXPECT_FALSE(splitView->setCollapsed(sidebar, true));

    const auto replaced = SplitViewItem::exchangeCollapsePolicy({});
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(sidebar.canCollapse()) << "the platform answers again";
}

}  // namespace
}  // namespace vell
