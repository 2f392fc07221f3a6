/*
 * Checks the life of the layout editor's panel: an anchor window placed on a screen, and a popover
 * attached to it once the panel has been set up. Showing again replaces the popover, the editor's
 * Done button closes and drops it, and a press in another application closes it but leaves it
 * held. The anchor goes away on a later turn than the popover, so the tests settle both event
 * queues before they look at the final state, and look before settling where the delay itself is
 * the point.
 */
#include "Platform/AppKit/Popover.h"
#include "Platform/PlatformBinding.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Layout/MenuBarLayoutEditorPanel.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell::test {
namespace {

// The layout editor's panel set up as the application sets it up, on the simulated MacBook, with an editor of a
// Done button alone; Done closes it as the menu-bar manager's action does.
class MenuBarLayoutEditorPanelTest : public sim::test::SimulatedMacTest {
protected:
    MenuBarLayoutEditorPanelTest() { world.activate(vellPid()); }
    // Closes in the destructor's body, while the members are still alive, and then settles so that
    // the close's deferred work runs before they are destroyed.
    ~MenuBarLayoutEditorPanelTest() override {
        panel.close();
        settleAll();
    }

    // Not GoogleTest's `SetUp`, so nothing calls it automatically. Each test that needs a popover
    // calls it before `show`, and the first test leaves it out deliberately.
    void setUp() {
        panel.performSetup({.presentation = {platform.events(), platform.host(), [this] { ++activations; }},
                            .makeEditor = [](std::function<void()> onDone) -> QWidget* {
                                auto* editor = new QWidget;
                                auto* done = new QPushButton("Done", editor);
                                done->setObjectName("editorDone");
                                // With the editor as the context object, the connection and the
                                // callback it owns end when the editor is destroyed.
                                QObject::connect(done, &QPushButton::clicked, editor, std::move(onDone));
                                (new QVBoxLayout(editor))->addWidget(done);
                                return editor;
                            },
                            .contentSize = {680, 640}});
    }
    void show() {
        panel.show(screenOf(builtIn), [this] { panel.close(); });
        settleAll();
    }
    // Alternates Qt's events with the simulated Mac's, because work run on one side may queue work
    // on the other; a single pass could stop between a popover's close and the anchor's.
    void settleAll() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // Looks through the application's top-level widgets instead of asking the panel, so a replaced
    // popover that stayed on screen is counted as well.
    int shownPopovers() const {
        int shown = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            shown += widget->objectName() == "popover" && widget->isVisible();
        }
        return shown;
    }
    bool anchorShows() const { return panel.anchorWindow().window() && panel.anchorWindow().window()->isVisible(); }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    int activations = 0;
    // Declared last and so destroyed first, before the counter that its activation callback
    // increments through `this`.
    MenuBarLayoutEditorPanel panel;
};

TEST_F(MenuBarLayoutEditorPanelTest, BeforeItsSetUpAShowingPlacesTheAnchorAlone) {
    show();
    EXPECT_EQ(panel.popover(), nullptr);
    EXPECT_EQ(shownPopovers(), 0);
    EXPECT_TRUE(anchorShows());
    EXPECT_EQ(activations, 0);
}

TEST_F(MenuBarLayoutEditorPanelTest, OnePopoverAtATimeBelowTheMenuBarAndAReplacedOneLeavesTheAnchor) {
    setUp();
    show();
    Popover* first = panel.popover();
    ASSERT_NE(first, nullptr);
    const QRect frame = first->window()->geometry();
    const vell::Screen screen = screenOf(builtIn);
    EXPECT_EQ(frame.size(), QSize(680, 640 + Popover::kArrowHeight)) << "the content under the arrow";
    EXPECT_NEAR(frame.center().x(), screen.visibleFrame.midX(), 1);
    // The simulated screen measures y upwards and Qt measures it downwards, so the height of the
    // menu bar, the frame's top less the visible frame's top, is the popover's expected y in Qt.
    EXPECT_NEAR(frame.top(), screen.frame.maxY() - screen.visibleFrame.maxY(), 1) << "just below the menu bar";
    EXPECT_EQ(activations, 1);

    // Shown again without a close in between. The first popover's close is reported while the
    // second is already held, and must not take away the anchor that the second one uses.
    show();
    EXPECT_NE(panel.popover(), first);
    EXPECT_EQ(shownPopovers(), 1);
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(anchorShows()) << "the first popover's close concerns no popover held";
}

TEST_F(MenuBarLayoutEditorPanelTest, DoneClosesThePopoverAndItsCloseOrdersTheAnchorOutOnALaterTurn) {
    setUp();
    show();
    panel.popover()->window()->findChild<QPushButton*>("editorDone")->click();
    // No settling before these checks: the click drops the popover at once, while the anchor still
    // shows until the queued close has been handled.
    EXPECT_EQ(panel.popover(), nullptr);
    EXPECT_FALSE(panel.isShown());
    EXPECT_TRUE(anchorShows()) << "told later";
    settleAll();
    EXPECT_EQ(shownPopovers(), 0);
    EXPECT_FALSE(anchorShows());

    show();
    EXPECT_TRUE(anchorShows());
    EXPECT_EQ(shownPopovers(), 1) << "a fresh popover at the next showing";
}

TEST_F(MenuBarLayoutEditorPanelTest, ThePopoverFollowsTheAppearanceAndAPressInAnotherApplicationClosesIt) {
    setUp();
    show();
    // Reduces a palette to six colours that matter for the panel, so a mismatch is reported as a
    // short list of values.
    const auto coloursOf = [](const QPalette& palette) {
        std::vector<QRgb> colours;
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Button,
                                               QPalette::PlaceholderText, QPalette::Highlight}) {
            colours.push_back(palette.color(role).rgba());
        }
        return colours;
    };
    ASSERT_EQ(panel.popover()->appearanceName().find("Dark"), std::string::npos);
    EXPECT_EQ(coloursOf(panel.popover()->window()->palette()), coloursOf(windowPalette(SystemAppearance::light)))
        << "the colours of the application's windows";
    world.setAppearance("dark");
    settleAll();
    EXPECT_NE(panel.popover()->appearanceName().find("Dark"), std::string::npos);
    EXPECT_EQ(coloursOf(panel.popover()->window()->palette()), coloursOf(windowPalette(SystemAppearance::dark)));

    // A point outside the popover, over another application. This kind of close hides the popover
    // and orders the anchor out but keeps the object, whereas Done leaves `popover()` null.
    click(Point{100, 600});
    settleAll();
    EXPECT_FALSE(panel.popover()->isShown());
    EXPECT_FALSE(anchorShows()) << "the popover held was closed";
    EXPECT_NE(panel.popover(), nullptr) << "kept until Done or the next showing";
}

}  // namespace
}  // namespace vell::test
