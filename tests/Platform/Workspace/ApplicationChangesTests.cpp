#include "Platform/Simulated/Workspace/SimulatedWorkspace.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;

class ApplicationChangesTest : public sim::test::SimulatedMacTest {
protected:
    SimulatedWorkspace workspace{vell};

    static std::optional<ProcessID> processOf(const std::optional<RunningApplication>& application) {
        return application ? std::optional(application->processIdentifier) : std::nullopt;
    }
};

// The application that owns the menu bar, as observed: the current one at once, then each other one, not the same
// one twice.
TEST_F(ApplicationChangesTest, TheMenuBarOwnerIsToldAtOnceAndAtEachChange) {
    const sim::Pid first = launch("com.example.first");
    const sim::Pid second = launch("com.example.second");
    world.activate(first);
    settle();
    std::vector<std::optional<ProcessID>> owners;
    const Subscription watching = workspace.menuBarOwningApplicationChanges().sink(
        [&](const std::optional<RunningApplication>& owner) { owners.push_back(processOf(owner)); });
    world.activate(second);
    settle();
    world.activate(second);
    settle();
    world.activate(first);
    settle();
    EXPECT_THAT(owners, ElementsAre(first, second, first));
}

}  // namespace
}  // namespace vell
