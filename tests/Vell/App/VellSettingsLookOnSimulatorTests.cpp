#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

namespace vell {
namespace {

using test::runDefaults;
using test::Screenshot;

// Vell set up before, its sheets answered, its settings last shown on the pane of the case: the person opens the
// settings and looks at the pane on the wide display (scale 2).
class VellSettingsLookOnSimulatorTest : public test::VellSettingsOnSimulatorTest,
                                        public ::testing::WithParamInterface<const char*> {
protected:
    VellSettingsLookOnSimulatorTest()
        : VellSettingsOnSimulatorTest([pane = GetParam()](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", pane}).status, 0);
          }) {}
};

// Every switch of the pane stands at the trailing end of its row, in the one column of the form's controls: none
// is seen in the leading half of the detail, left of the window's middle.
TEST_P(VellSettingsLookOnSimulatorTest, ThePanesSwitchesStandAtTheTrailingEndOfTheirRows) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    const std::optional<Screenshot> screen =
        lookScrollingUntil(*frame, [&](const Screenshot& seen) { return !test::paneSwitches(seen, *frame).empty(); });
    ASSERT_TRUE(screen) << "the pane shows its switches";
    // The detail's leading half: from the pane list up to the window's middle.
    const Rect leadingHalf = makeRect(frame->minX(), frame->minY(), frame->width() / 2 + 20, frame->height());
    const std::optional<Point> leading = test::findSwitch(*screen, leadingHalf);
    EXPECT_FALSE(leading) << "a switch left of the middle, at " << leading->x << ", " << leading->y;
}

INSTANTIATE_TEST_SUITE_P(Panes, VellSettingsLookOnSimulatorTest,
                         ::testing::Values("General", "Displays", "Menu Bar Layout", "Menu Bar Appearance", "Advanced",
                                           "Automation", "Tools"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 if (*c != ' ') name += *c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace vell
