/*
 * Drives the monitor against a simulated Mac. A control call changes the energy mode there,
 * settle() runs the work this queues, and the handler then reads the current mode and adds it to a
 * shared list that the tests compare. Until settle() has run, the list shows nothing of a change.
 * The names of the store connections and the logged lines tell what the monitor did besides
 * calling its handler.
 */
#include "Platform/PlatformBinding.h"
#include "Simulator/Protocol/CallNames.h"
#include "Vell/Automation/EnergyModeMonitor.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EnergyModeMonitorTest : public sim::test::SimulatedMacTest {
protected:
    void setEnergyMode(const char* mode) {
        ASSERT_TRUE(vell.call(sim::callNames::control::setEnergyMode, {{"energyMode", mode}}).ok()) << mode;
    }
    EnergyMode currentMode() { return EnergyModeMonitor::currentMode(platform.dynamicStore(), platform.processPowerInfo()); }

    PlatformBinding binding{platform};
    EnergyModeMonitor monitor{platform.dynamicStore()};
    CategoryLogLines logLines{"EnergyModeMonitor"};
    // The modes the handlers read when called, each marked with the handler's name.
    std::vector<std::string> heard;
    std::function<void()> handlerNamed(std::string name) {
        // The mode is read when the handler runs, not when it is made, so "first high" also proves
        // that the new setting can be read by then.
        return [this, name] { heard.push_back(name + " " + std::string(rawValue(currentMode()))); };
    }
};

TEST_F(EnergyModeMonitorTest, AChangeOfTheSettingsCallsTheHandlerOnTheMainActorWhichReadsTheMode) {
    monitor.start(handlerNamed("first"));
    // Only the observing connection so far: the readers open theirs at the first reading, which
    // the handler makes later.
    EXPECT_THAT(world.storeConnections(), ElementsAre("com.dravik.Vell.energyMode"));
    setEnergyMode("high");
    EXPECT_THAT(heard, IsEmpty()) << "called in a task of its own";
    settle();
    EXPECT_THAT(heard, ElementsAre("first high"));

    monitor.start(handlerNamed("second"));
    setEnergyMode("automatic");
    settle();
    EXPECT_THAT(heard, ElementsAre("first high", "second automatic")) << "only the latest handler";
    EXPECT_THAT(world.storeConnections(), ElementsAre("com.dravik.Vell.energyMode", "com.dravik.Vell.energyModeRead"))
        << "one observing connection kept, beside the readers' own";
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST_F(EnergyModeMonitorTest, StoppedItForgetsTheHandlerAndStartedAgainItConnectsAfresh) {
    monitor.start(handlerNamed("first"));
    monitor.stop();
    setEnergyMode("low");
    settle();
    EXPECT_THAT(heard, IsEmpty());

    monitor.start(handlerNamed("again"));
    setEnergyMode("automatic");
    settle();
    EXPECT_THAT(heard, ElementsAre("again automatic"));
    // The list still names the connection from before stop(), so 2 means that the second start
    // made a new one.
    EXPECT_EQ(std::ranges::count(world.storeConnections(), "com.dravik.Vell.energyMode"), 2);
}

TEST_F(EnergyModeMonitorTest, ARefusedStoreIsLoggedAndKeepsTheHandlerSoThatALaterStartTriesAgain) {
    const struct {
        const char* refusedCall;
        const char* warning;
    } refusals[] = {
        {sim::callNames::system::createStore, "ERROR Failed to create dynamic store session for Energy Mode"},
        {sim::callNames::system::watchStoreKeys, "ERROR Failed to observe power management settings for Energy Mode"},
    };
    for (const auto& [refusedCall, warning] : refusals) {
        heard.clear();
        // The first start uses up this failure, so the second one succeeds with nothing reset in
        // between.
        failNext(refusedCall, 1000);
        monitor.start(handlerNamed("kept"));
        // The system log keeps warnings at its error level.
        EXPECT_THAT(logLines.sinceLastLook(), ElementsAre(warning)) << refusedCall;
        // This change is lost for good: the later start does not make up for it, and "kept
        // automatic" stands alone in the list.
        setEnergyMode("high");
        settle();
        EXPECT_THAT(heard, IsEmpty()) << refusedCall << ": not observing";

        monitor.start(handlerNamed("kept"));
        setEnergyMode("automatic");
        settle();
        EXPECT_THAT(heard, ElementsAre("kept automatic")) << refusedCall << ": observing on the second try";
        EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
        // Without this the monitor would go on observing, and the next round's start would have no
        // call left to refuse.
        monitor.stop();
    }
}

TEST_F(EnergyModeMonitorTest, AMonitorGoneBeforeItsTaskRunsCallsNothing) {
    // Held by pointer so that it can be destroyed while the loop runs, which the fixture's own
    // monitor cannot be.
    auto transient = std::make_unique<EnergyModeMonitor>(platform.dynamicStore());
    transient->start(handlerNamed("gone"));
    setEnergyMode("low");
    // Ends after the notification arrives and hands the handler a task of its own, before that task runs.
    loop.post([&] { transient.reset(); });
    settle();
    EXPECT_THAT(heard, IsEmpty());
}

}  // namespace
}  // namespace vell::test
