/*
 * Clicks the menu bar's control items and checks which of the three sections end up shown and
 * whether a menu opened. Clicks mostly go through personClicks(), which sends a request to the
 * simulated Mac and settles; performAction() is called directly where a test must look between a
 * press and the later turn that handles it. The outcome is read back with shown(), and a
 * MenuDriver gets its answers queued before the click that opens a menu. A left press shows no
 * effect until settle() has run.
 */
#include "Platform/AppKit/QtMenuPresenter.h"
#include "Platform/Events/Event.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/QtMenuActions.h"
#include "tests/Vell/ItemManager/ControlItemFixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using test::MenuDriver;
using test::actionTitled;
using Name = MenuBarSectionName;
using Hiding = ControlItem::HidingState;

// Which sections are shown, visible, hidden and always-hidden in that order.
struct Shown {
    bool visible;
    bool hidden;
    bool alwaysHidden;
    bool operator==(const Shown&) const = default;
};

// GoogleTest prints a failed comparison through this operator, so a mismatch reads like {1, 1, 0}
// against {0, 0, 0}.
std::ostream& operator<<(std::ostream& stream, const Shown& shown) {
    return stream << "{" << shown.visible << ", " << shown.hidden << ", " << shown.alwaysHidden << "}";
}

constexpr Shown kNoneShown{false, false, false};
// Showing the hidden section turns the visible section's flag on as well, so both change together.
constexpr Shown kHiddenShown{true, true, false};
constexpr Shown kAllShown{true, true, true};

// The person clicks the control items on the simulated Mac, in virtual time.
class ControlItemClickTest : public test::ControlItemTest {
protected:
    // GoogleTest does not run setUp() by itself; it is the fixture's own function. The
    // always-hidden section is enabled first, so the manager already starts with that setting.
    ControlItemClickTest() {
        advanced.enableAlwaysHiddenSection.set(true);
        setUp();
        settleGeometry();
    }

    Shown shown() {
        const auto isShown = [this](Name name) { return !assembly->menuBarManager()->section(name)->isHidden(); };
        return {isShown(Name::visible), isShown(Name::hidden), isShown(Name::alwaysHidden)};
    }

    // Gives each case of a table the same start, whatever the case before it left shown. One
    // settle() serves all three changes.
    void hideEverySection() {
        for (const Name name : {Name::visible, Name::hidden, Name::alwaysHidden}) {
            MenuBarSection& section = *assembly->menuBarManager()->section(name);
            section.desiredState.set(Hiding::hideSection);
            section.applyDesiredState();
        }
        settle();
    }

    // The person's clicks at the right end of the item's window, as vell-sim makes them.
    void personClicks(Name name, std::string_view button, int count = 1,
                      nlohmann::json modifiers = nlohmann::json::array()) {
        // Looked up anew for each click, because the window may have moved since the last one.
        const Rect frame = world.windows().find(statusItem(name).windowNumber())->bounds;
        // Two points inside the right edge at mid height: a window from x 100 to 130 is clicked at
        // 128.
        const sim::Reply reply = vell.call("control.click", {{"location", {frame.maxX() - 2, frame.midY()}},
                                                             {"button", button}, {"count", count},
                                                             {"modifiers", modifiers}});
        // A fatal assertion leaves only this helper, without settling; the calling test goes on.
        ASSERT_TRUE(reply.ok()) << reply.message;
        settle();
    }

    // The click count travels in an event field: 1 stands for a single press, 2 for the second
    // press of a double click.
    static Event leftMouseDown(int clickCount, EventFlags flags = {}) {
        Event event(EventType::leftMouseDown, {}, flags);
        event.setIntegerField(EventField::mouseEventClickState, clickCount);
        return event;
    }
};

TEST_F(ControlItemClickTest, APlainClickOnTheVisibleItemTogglesTheHiddenSectionAMomentAfterThePress) {
    controlItem(Name::visible).performAction(leftMouseDown(1));
    EXPECT_EQ(shown(), kNoneShown) << "handled by a task of its own, after the press";
    settle();
    EXPECT_EQ(shown(), kHiddenShown);
    EXPECT_EQ(controlItem(Name::hidden).state.get(), Hiding::showSection);

    // From here each click undoes the one before: shown, none, shown, and none again through the
    // divider.
    personClicks(Name::visible, "left");
    EXPECT_EQ(shown(), kNoneShown);
    personClicks(Name::visible, "left");
    EXPECT_EQ(shown(), kHiddenShown);
    // A shown divider with a chevron has room to be clicked; a click on it hides its section.
    advanced.sectionDividerStyle.set(SectionDividerStyle::chevron);
    // The new style changes the divider's room on the bar, so its frame must settle before
    // personClicks() aims at it.
    settleGeometry();
    personClicks(Name::hidden, "left");
    EXPECT_EQ(shown(), kNoneShown);
}

// Control opens the menu and wins over Option; Option reaches the always-hidden section only with its setting;
// other modifiers change nothing.
TEST_F(ControlItemClickTest, ModifierClicksOnTheVisibleItem) {
    // Option without its setting is no plain click either: the section stays hidden. With the
    // setting, Shift beside Option does not matter and all three sections show.
    const struct {
        nlohmann::json modifiers;
        bool optionClickSetting;
        int menus;
        Shown after;
    } cases[] = {
        {nlohmann::json::array(), false, 0, kHiddenShown},
        {{"shift"}, true, 0, kHiddenShown},
        {{"ctrl"}, false, 1, kNoneShown},
        {{"ctrl", "opt"}, true, 1, kNoneShown},
        {{"opt"}, false, 0, kNoneShown},
        {{"opt", "shift"}, true, 0, kAllShown},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.modifiers.dump() + (testCase.optionClickSetting ? " with" : " without") + " the setting");
        hideEverySection();
        advanced.useOptionClickToShowAlwaysHiddenSection.set(testCase.optionClickSetting);
        // A driver for each case keeps its list of menus to that case; the queued dismissal goes
        // unused where no menu opens.
        MenuDriver driver;
        driver.dismiss();
        personClicks(Name::visible, "left", 1, testCase.modifiers);
        EXPECT_EQ(static_cast<int>(driver.shownMenus().size()), testCase.menus);
        EXPECT_EQ(shown(), testCase.after);
    }
}

// The first click of a double click is a plain click; the second shows the always-hidden section when the
// setting is on and that section is enabled, else it is a plain click too.
TEST_F(ControlItemClickTest, ADoubleClickOnTheVisibleItem) {
    // In the last two cases the first click shows the hidden section and the second, a plain
    // click, hides it again, so the end looks like the start.
    const struct {
        bool doubleClickSetting;
        bool alwaysHiddenEnabled;
        Shown after;
    } cases[] = {
        {true, true, kAllShown},
        {true, false, kNoneShown},
        {false, true, kNoneShown},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::Message() << "setting " << testCase.doubleClickSetting << ", always-hidden enabled "
                                          << testCase.alwaysHiddenEnabled);
        hideEverySection();
        advanced.useDoubleClickToShowAlwaysHiddenSection.set(testCase.doubleClickSetting);
        advanced.enableAlwaysHiddenSection.set(testCase.alwaysHiddenEnabled);
        settle();
        personClicks(Name::visible, "left", 2);
        EXPECT_EQ(shown(), testCase.after);
    }
}

// The setting is on and the always-hidden section enabled, so treating this as a double click
// would end in kAllShown; only a plain toggle gives kNoneShown.
TEST_F(ControlItemClickTest, ADoubleClickOnADividerIsAPlainClick) {
    advanced.useDoubleClickToShowAlwaysHiddenSection.set(true);
    personClicks(Name::visible, "left");
    ASSERT_EQ(shown(), kHiddenShown);
    controlItem(Name::hidden).performAction(leftMouseDown(2));
    settle();
    EXPECT_EQ(shown(), kNoneShown);
}

TEST_F(ControlItemClickTest, ARightClickOpensTheMenuWhateverTheModifiersAndPutsBackWhatWasAttached) {
    // Two dismissals for two right clicks; unansweredMenus() then has to be 0.
    MenuDriver driver;
    driver.dismiss();
    driver.dismiss();
    advanced.useOptionClickToShowAlwaysHiddenSection.set(true);
    personClicks(Name::visible, "right");
    personClicks(Name::visible, "right", 1, {"opt"});
    ASSERT_EQ(driver.shownMenus().size(), 2u);
    EXPECT_EQ(MenuDriver::titlesShown(driver.shownMenus().front()).front(), "Vell Settings…");
    EXPECT_EQ(shown(), kNoneShown);
    EXPECT_EQ(statusItem(Name::visible).menu(), nullptr);
    EXPECT_EQ(driver.unansweredMenus(), 0);
}

TEST_F(ControlItemClickTest, WithNoItemWindowsOnTheActiveSpaceLeftClicksAreIgnoredButRightClicksOpenTheMenu) {
    MenuDriver driver;
    driver.dismiss();
    // The fault repeats up to 100 times, enough to outlast the window-list calls of the three
    // clicks below.
    ASSERT_TRUE(vell.call("control.injectFault", {{"call", "windowServer.processMenuBarWindowList"},
                                                  {"kind", "errorCode"}, {"times", 100}})
                    .ok());
    personClicks(Name::visible, "left");
    // Control would open the menu otherwise. It does not here, so the single dismissal is still
    // queued for the right click.
    personClicks(Name::visible, "left", 1, {"ctrl"});
    EXPECT_EQ(shown(), kNoneShown);
    EXPECT_TRUE(driver.shownMenus().empty());
    personClicks(Name::visible, "right");
    EXPECT_EQ(driver.shownMenus().size(), 1u);
    // With the fault gone one click shows the section, so the ignored clicks left no toggle
    // waiting.
    ASSERT_TRUE(vell.call("control.clearFaults", nlohmann::json::object()).ok());
    personClicks(Name::visible, "left");
    EXPECT_EQ(shown(), kHiddenShown);
}

// A left press is handled in a later turn: a control item gone by then takes its click with it.
TEST_F(ControlItemClickTest, AClickWhoseControlItemGoesBeforeItsTurnIsDropped) {
    {
        // The item dies at the end of this block, before settle() gives its press a turn.
        ControlItem shortLived(ControlItem::Identifier::hidden, dependencies(), sections());
        shortLived.performAction(leftMouseDown(1));
    }
    settle();
    EXPECT_EQ(shown(), kNoneShown);

    // The counterpart: the same press on an item that stays alive does show the section.
    ControlItem lasting(ControlItem::Identifier::hidden, dependencies(), sections());
    lasting.performAction(leftMouseDown(1));
    EXPECT_EQ(shown(), kNoneShown) << "not before its turn";
    settle();
    EXPECT_EQ(shown(), kHiddenShown);
}

// The menu as the person meets it in Qt, opened by a right click; choosing an item runs its action.
TEST_F(ControlItemClickTest, TheMenuOpensAsAQtMenuAndItsChoiceRuns) {
    test::offscreenApplication();
    QtMenuPresenter presenter;
    MenuPresenter::install(&presenter);
    // Queued before the click because the menu opens and closes while personClicks() is still
    // running; the timer fires while the popup is up.
    QTimer::singleShot(0, [] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title(), "Vell");
        QAction* settingsAction = actionTitled(*shown, "Vell Settings…");
        EXPECT_EQ(settingsAction->shortcut().toString(QKeySequence::PortableText), "Ctrl+,");
        EXPECT_FALSE(settingsAction->icon().isNull());
        QAction* quit = actionTitled(*shown, "Quit Vell");
        QAction* restart = actionTitled(*shown, "Restart Vell");
        EXPECT_TRUE(quit->isVisible());
        EXPECT_FALSE(restart->isVisible());
        // Holding Alt swaps in the alternate item; Restart is hidden until then.
        QTest::keyPress(shown, Qt::Key_Alt);
        EXPECT_TRUE(restart->isVisible());
        QTest::keyRelease(shown, Qt::Key_Alt);
        QAction* showHidden = actionTitled(*shown, "Show Hidden Section");
        EXPECT_FALSE(showHidden->icon().isNull());
        // Return triggers the active action, so it is made active first.
        shown->setActiveAction(showHidden);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    personClicks(Name::visible, "right");
    // The presenter is a local object, so it is uninstalled before it goes out of scope.
    MenuPresenter::install(nullptr);
    EXPECT_EQ(shown(), kHiddenShown);
}

}  // namespace
}  // namespace vell
