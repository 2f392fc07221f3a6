/*
 * Checks how the record of a temporarily shown item judges the interface its click opened:
 * showing, absent or unknown. A table row describes one window; `stateOf` opens it in the
 * simulated world, makes the record, lets its age pass and asks. Three sources answer in turn: a
 * recorded window that still exists, then a grace interval counted from the record's creation,
 * then menu-level windows of the item's owner or source process. In these cases absent comes only
 * from the first; when the other two find nothing, the answer is unknown.
 */
#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Vell/ItemManager/TemporaryShow/TemporarilyShownItemContext.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using InterfaceState = TemporarilyShownItemContext::InterfaceState;

constexpr WindowLevel kPopUp = windowLevels::popUpMenu;
// Shows that a recorded window need not sit exactly at the pop-up menu level to count.
constexpr WindowLevel kBelowPopUp = windowLevels::popUpMenu - 1;
constexpr WindowLevel kStatus = windowLevels::status;
constexpr WindowLevel kMainMenu = windowLevels::mainMenu;
constexpr WindowLevel kNormal = windowLevels::normal;

// The window the item's click opened: none recorded, recorded and still there, or recorded and closed since.
enum class Recorded { none, kept, closed };
// Whose window it is: the item's window owner's, its source application's, or another application's.
enum class Whose { owner, source, stranger };

// One window on the simulated Mac, and the record of an item whose window `owner` owns for `source`, shown
// `age` before it is asked about.
struct InterfaceCase {
    std::string name;
    Recorded recorded;
    WindowLevel level;
    // Decides at the normal level for a recorded window, and at the status and main-menu levels
    // when none is recorded.
    double height;
    // Set, like `active`, on the process that `whose` names, which need not be the item's owner.
    ActivationPolicy policy;
    bool active;
    bool onScreen;
    Duration age;
    InterfaceState expected;
    Whose whose = Whose::owner;
};

class InterfaceStateTest : public ItemModelTest {
protected:
    // The clock moves only after the record is made, because the grace interval runs from that
    // moment. Rows share one world, so the window is closed before returning; a menu left open
    // would count as the item's interface in later rows.
    InterfaceState stateOf(const InterfaceCase& test) {
        world.setActivationPolicy(pidOf(test.whose), test.policy);
        // Activating the bystander keeps an inactive row from inheriting the active application of
        // the row before it.
        world.activate(test.active ? pidOf(test.whose) : bystander);
        const SpaceID home = world.activeSpace();
        // A window opens on the active space, so opening it elsewhere and then switching home
        // leaves it in existence but off screen.
        if (!test.onScreen) world.switchSpace(builtIn, elsewhere);
        const WindowID window = world.openWindow(pidOf(test.whose), "Menu", makeRect(300, 40, 200, test.height),
                                                 OwnWindowTraits{.level = test.level});
        world.switchSpace(builtIn, home);
        MenuBarItem item = itemWithTag({MenuBarItemTag::Namespace::string("com.example.menu"), "Item", 5, 0}, source);
        // Owner and source are different processes here, so that the rows can tell which of them a
        // window is matched against.
        item.ownerPID = owner;
        TemporarilyShownItemContext context(item, builtIn, MoveDestination::leftOfItem(item), std::nullopt,
                                            MenuBarSectionName::hidden);
        // The window is read while it still exists; closing it afterwards gives a record that
        // points at a window now gone.
        if (test.recorded != Recorded::none) context.shownInterfaceWindow = WindowInfo::fromWindowID(bridging, window);
        if (test.recorded == Recorded::closed) world.closeWindow(window);
        time.advance(test.age);
        const InterfaceState state = context.interfaceState(bridging, workspace);
        world.closeWindow(window);
        return state;
    }

    sim::Pid pidOf(Whose whose) const {
        switch (whose) {
            case Whose::owner: return owner;
            case Whose::source: return source;
            case Whose::stranger: return stranger;
        }
        return owner;
    }

    sim::Pid owner = launchApplication("com.example.host", "Host");
    sim::Pid source = launchApplication("com.example.menu", "Menu");
    sim::Pid stranger = launchApplication("com.example.stranger", "Stranger");
    // Owns no window in these tests; it is there to take activation away from the other
    // applications.
    sim::Pid bystander = launchApplication("com.example.bystander", "Bystander");
    SpaceID elsewhere = world.addSpace(builtIn, sim::SpaceKind::ordinary);
};

// A recorded window on screen shows at any of the tested levels above normal, even at 24 points
// high. At the normal level it takes an active application, an accessory one or a tall window: for
// an inactive regular application 30 points fail and 300 pass. Without a record the level and the
// height both count: 40 points at status level give unknown, 41 at main-menu level give showing,
// and a normal-level window of 300 points does not count even when its application is active.
TEST_F(InterfaceStateTest, TheRecordedWindowElseTheGraceIntervalElseAnyMenuLevelWindowOfTheItemsProcesses) {
    using enum ActivationPolicy;
    // 1900 ms is still inside the two-second grace interval; exactly 2 s is already outside it.
    const Duration fresh = 1900ms;
    const Duration grace = 2s;
    const Duration late = 30s;
    const std::vector<InterfaceCase> cases = {
        // A recorded window that is still there decides, whatever the age.
        {"pop-up menu on screen", Recorded::kept, kPopUp, 300, regular, false, true, late, InterfaceState::showing},
        {"pop-up menu off screen", Recorded::kept, kPopUp, 300, regular, true, false, fresh, InterfaceState::absent},
        {"one below the pop-up menu level", Recorded::kept, kBelowPopUp, 30, regular, false, true, late, InterfaceState::showing},
        {"a low status-level window", Recorded::kept, kStatus, 24, regular, false, true, late, InterfaceState::showing},
        {"a low status-level window off screen", Recorded::kept, kStatus, 24, regular, false, false, late,
         InterfaceState::absent},
        {"a low main-menu-level window", Recorded::kept, kMainMenu, 24, regular, false, true, late, InterfaceState::showing},
        {"a small window of an inactive application", Recorded::kept, kNormal, 30, regular, false, true, late,
         InterfaceState::absent},
        {"a small window of an inactive application, even while fresh", Recorded::kept, kNormal, 30, regular, false,
         true, fresh, InterfaceState::absent},
        {"a small window of the active application", Recorded::kept, kNormal, 30, regular, true, true, late,
         InterfaceState::showing},
        {"a small window of the active application off screen", Recorded::kept, kNormal, 30, regular, true, false,
         late, InterfaceState::absent},
        {"a small window of a prohibited application", Recorded::kept, kNormal, 30, prohibited, false, true, late,
         InterfaceState::absent},
        {"a small window of an accessory application", Recorded::kept, kNormal, 30, accessory, false, true, late,
         InterfaceState::showing},
        {"a small window of an accessory application off screen", Recorded::kept, kNormal, 30, accessory, false,
         false, late, InterfaceState::absent},
        {"a tall window of an inactive application", Recorded::kept, kNormal, 300, regular, false, true, late,
         InterfaceState::showing},
        {"a tall window off screen", Recorded::kept, kNormal, 300, regular, false, false, late, InterfaceState::absent},
        // Without a recorded window: the grace interval, then the item's processes' menu-level windows.
        {"nothing recorded, within the grace interval", Recorded::none, kNormal, 30, regular, false, true, fresh,
         InterfaceState::showing},
        {"nothing recorded, at the grace interval", Recorded::none, kNormal, 30, regular, false, true, grace,
         InterfaceState::unknown},
        {"a pop-up menu of the owner", Recorded::none, kPopUp, 300, regular, false, true, grace, InterfaceState::showing},
        {"a pop-up menu of the source application", Recorded::none, kPopUp, 300, regular, false, true, late,
         InterfaceState::showing, Whose::source},
        {"a pop-up menu of another application", Recorded::none, kPopUp, 300, regular, false, true, late,
         InterfaceState::unknown, Whose::stranger},
        {"a pop-up menu off screen", Recorded::none, kPopUp, 300, regular, false, false, late, InterfaceState::unknown},
        {"a tall status-level window", Recorded::none, kStatus, 300, regular, false, true, late, InterfaceState::showing},
        {"a status-level window as high as an item", Recorded::none, kStatus, 40, regular, false, true, late,
         InterfaceState::unknown},
        {"a tall main-menu-level window", Recorded::none, kMainMenu, 41, regular, false, true, late, InterfaceState::showing},
        {"a tall ordinary window", Recorded::none, kNormal, 300, regular, true, true, late, InterfaceState::unknown},
        // A recorded window that has gone never counts as absent.
        {"a closed window within the grace interval", Recorded::closed, kPopUp, 300, regular, false, true, fresh,
         InterfaceState::showing},
        {"a closed window after it", Recorded::closed, kPopUp, 300, regular, false, true, grace, InterfaceState::unknown},
    };
    for (const InterfaceCase& test : cases) EXPECT_EQ(stateOf(test), test.expected) << test.name;
}

// At an age of 2 s the grace interval no longer answers, so the source application's other menu
// does. Once that is closed too, the same question gives unknown.
TEST_F(InterfaceStateTest, AClosedMenuFallsBackOnTheOtherWindowsOfTheItemsProcesses) {
    const WindowID other = world.openWindow(source, "Other menu", makeRect(600, 40, 200, 300),
                                            OwnWindowTraits{.level = kPopUp});
    // `stateOf` does not read `expected`, so one row serves both calls although their results
    // differ.
    const InterfaceCase closed{"closed", Recorded::closed, kPopUp, 300, ActivationPolicy::regular, false, true, 2s,
                               InterfaceState::showing};
    EXPECT_EQ(stateOf(closed), InterfaceState::showing);
    world.closeWindow(other);
    EXPECT_EQ(stateOf(closed), InterfaceState::unknown);
}

// Without a source process the owner stands in for it, and the set of processes shrinks to one. A
// missing section becomes hidden; the other record passes `alwaysHidden` because a passed `hidden`
// could not be told from the default.
TEST_F(InterfaceStateTest, TheRecordTakesTheItemsProcessesAndAnUnknownSectionAsHidden) {
    MenuBarItem resolved = itemWithTag({MenuBarItemTag::Namespace::string("com.example.menu"), "Item", 5, 0}, source);
    resolved.ownerPID = owner;
    MenuBarItem unresolved = resolved;
    unresolved.sourcePID = std::nullopt;
    const MoveDestination back = MoveDestination::leftOfItem(resolved);

    const TemporarilyShownItemContext withSource(resolved, builtIn, back, std::nullopt, MenuBarSectionName::alwaysHidden);
    const TemporarilyShownItemContext withoutSource(unresolved, builtIn, back, std::nullopt, std::nullopt);

    EXPECT_EQ(withSource.sourcePID, source);
    EXPECT_EQ(withSource.interfacePIDs, (std::set<ProcessID>{owner, source}));
    EXPECT_EQ(withSource.originalSection, MenuBarSectionName::alwaysHidden);
    EXPECT_EQ(withoutSource.sourcePID, owner);
    EXPECT_EQ(withoutSource.interfacePIDs, (std::set<ProcessID>{owner}));
    EXPECT_EQ(withoutSource.originalSection, MenuBarSectionName::hidden);
    // Exact equality works because the simulated clock has not moved since the record was made.
    EXPECT_EQ(withSource.firstShownDate, time.wallNow());
    // In seconds, the same limit as the 2 s edge in the table of window cases.
    EXPECT_EQ(withSource.graceInterval, 2.0);
    EXPECT_EQ(withSource.rehideAttempts, 0);
    EXPECT_EQ(withSource.notFoundAttempts, 0);
    EXPECT_EQ(withSource.undetectedInterfaceChecks, 0);
    EXPECT_FALSE(withSource.shownInterfaceWindow || withSource.closedSince);
}

}  // namespace
}  // namespace vell::test
