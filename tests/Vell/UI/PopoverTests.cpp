#include "Platform/AppKit/Popover.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/PlatformBinding.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace vell::test {
namespace {

// Where a press lands outside the popover: the desktop, which another application takes, or another window of
// Vell's.
enum class Target { anotherApplication, anotherVellWindow };

struct PressCase {
    std::string name;
    Popover::Behavior behavior;
    Target target;
    // Posted by Vell itself, as a move's Command-drag is, with a value in the event's source user data.
    bool synthetic;
    bool closes;
};

void PrintTo(const PressCase& pressCase, std::ostream* out) { *out << pressCase.name; }

// A popover shown below an anchor on the simulated MacBook through the window layer, beside another window of
// Vell's, and a press outside it.
class PopoverPressTest : public sim::test::SimulatedMacTest, public ::testing::WithParamInterface<PressCase> {
protected:
    static constexpr Point kDesktop{100, 600};
    static constexpr Point kInVellsOtherWindow{400, 400};

    PopoverPressTest() {
        world.activate(vellPid());
        otherWindow->setGeometry(300, 300, 200, 200);
        otherWindow->show();
        popover.setContentView(new QWidget);
        popover.setContentSize({200, 100});
    }
    ~PopoverPressTest() override {
        popover.performClose();
        settleAll();
    }

    void settleAll() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // A left press and release at `at`: the person's, or Vell's own as its moves post them, each event marked
    // with a value of its own.
    void press(Point at, bool synthetic) {
        for (const EventType type : {EventType::leftMouseDown, EventType::leftMouseUp}) {
            Event event = Event::mouse(type, at, MouseButton::left);
            if (!synthetic) {
                world.post(event, sim::TapLocation::session(), sim::InputOrigin::user);
                continue;
            }
            event.setFlags(EventFlags::command);
            event.setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(event.identity()));
            platform.events().post(event, EventTapLocation::sessionEventTap());
        }
        settleAll();
    }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    std::unique_ptr<QWidget> otherWindow = std::make_unique<QWidget>();
    Popover popover{platform.events()};
};

TEST_P(PopoverPressTest, OnlyThePersonsPressOutsideClosesItAsItsBehaviourSays) {
    const PressCase& pressCase = GetParam();
    popover.behavior = pressCase.behavior;
    popover.show(makeRect(700, 100, 20, 20));
    settleAll();
    ASSERT_TRUE(popover.isShown());

    press(pressCase.target == Target::anotherApplication ? kDesktop : kInVellsOtherWindow, pressCase.synthetic);
    EXPECT_EQ(popover.isShown(), !pressCase.closes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PopoverPressTest,
    ::testing::Values(
        PressCase{"SemitransientThePersonsPressInAnotherApplication", Popover::Behavior::semitransient,
                  Target::anotherApplication, false, true},
        PressCase{"SemitransientVellsCommandPressInAnotherApplication", Popover::Behavior::semitransient,
                  Target::anotherApplication, true, false},
        PressCase{"SemitransientThePersonsPressInVellsOtherWindow", Popover::Behavior::semitransient,
                  Target::anotherVellWindow, false, false},
        PressCase{"TransientThePersonsPressInVellsOtherWindow", Popover::Behavior::transient, Target::anotherVellWindow,
                  false, true},
        PressCase{"TransientVellsCommandPressInVellsOtherWindow", Popover::Behavior::transient,
                  Target::anotherVellWindow, true, false},
        PressCase{"TransientVellsCommandPressInAnotherApplication", Popover::Behavior::transient,
                  Target::anotherApplication, true, false}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vell::test
