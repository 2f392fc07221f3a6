/*
 * Follows the monitor through its life: a reading at creation, a start that adds the change
 * notification and a repeating timer, and destruction that ends both. Power changes are made
 * through the simulator's control call and reach the monitor when the loop settles, while the
 * timer moves only when the test advances the time. A counting wrapper between monitor and
 * simulator shows how often the sources are read, and an observer collects what is published.
 */
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Service/Scenario.h"
#include "Vell/Automation/PowerSourceMonitor.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The simulated Mac's power sources, counting what the monitor asks of them.
class CountedPowerSources final : public PowerSources {
public:
    // Keeps a reference only, so the wrapped sources must outlive this object.
    explicit CountedPowerSources(PowerSources& sources) : sources_(sources) {}

    int reads = 0;
    // Counts requests rather than successes: it goes up before the call is passed on, so a refused
    // source counts too.
    int sourcesMade = 0;

    std::optional<PlistArray> sourceDescriptions() override {
        ++reads;
        return sources_.sourceDescriptions();
    }
    std::optional<Subscription> notifyChanges(std::function<void()> changed) override {
        ++sourcesMade;
        return sources_.notifyChanges(std::move(changed));
    }

private:
    PowerSources& sources_;
};

class PowerSourceMonitorTest : public sim::test::SimulatedMacTest {
protected:
    PowerSourceMonitorTest() {
        // 50 of 80 makes the first reading 62.5 percent. Settling here lets the change go by
        // before a test creates its monitor, so it cannot be mistaken for a later one.
        sim::loadScenario(world, sim::parseScenario(R"({"powerSources": [{"Type": "InternalBattery",
            "Current Capacity": 50, "Max Capacity": 80, "Power Source State": "Battery Power", "Is Charging": true}]})"));
        settle();
    }

    // The Mac's one battery, from now on, as the person plugging it in or out leaves it.
    void setBattery(int percent, bool onACPower) {
        // There is no "Is Charging" key, so readings after this call have charging false, even on
        // AC power.
        const nlohmann::json battery = {{"Type", "InternalBattery"}, {"Current Capacity", percent},
                                        {"Max Capacity", 100},
                                        {"Power Source State", onACPower ? "AC Power" : "Battery Power"}};
        ASSERT_TRUE(vell.call(sim::callNames::control::setPowerSources,
                              {{"powerSources", nlohmann::json::array({battery})}}).ok());
    }

    // The monitor's published readings from now on.
    std::vector<PowerState> published;
    // The caller holds the subscription for as long as it wants to hear. Observing does not
    // deliver the present value, so published stays empty until something changes.
    Subscription watch(const PowerSourceMonitor& monitor) {
        return monitor.state().observe([this](const PowerState& state) { published.push_back(state); });
    }

    CountedPowerSources sources{platform.powerSources()};
    CategoryLogLines logLines{"PowerSourceMonitor"};
};

TEST_F(PowerSourceMonitorTest, ItReadsAtCreationAndPublishesOnlyTheChangesTheNotificationReports) {
    PowerSourceMonitor monitor(sources);
    EXPECT_EQ(monitor.state().get(), (PowerState{62.5, false, true}));
    const Subscription watching = watch(monitor);
    monitor.start();
    EXPECT_THAT(published, IsEmpty()) << "the first refresh reads what there was";

    setBattery(70, true);
    settle();
    EXPECT_THAT(published, ElementsAre(PowerState{70.0, true, false}));
    // Both ways to a new reading are tried with the same values, a direct refresh and a
    // notification; neither may add to the one publication.
    monitor.refresh();
    setBattery(70, true);
    settle();
    EXPECT_EQ(published.size(), 1u) << "an unchanged reading publishes nothing";
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST_F(PowerSourceMonitorTest, StartedTwiceItHasOneSourceAndOneSafetyTimerOf60Seconds) {
    PowerSourceMonitor monitor(sources);
    monitor.start();
    monitor.start();
    EXPECT_EQ(sources.sourcesMade, 1);
    EXPECT_EQ(sources.reads, 2) << "at creation, and the one refresh of the start";

    // A second timer from the second start would show here as two reads at the sixtieth second
    // instead of one.
    time.advance(std::chrono::seconds(59));
    EXPECT_EQ(sources.reads, 2);
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(sources.reads, 3) << "one timer";
    time.advance(std::chrono::seconds(60));
    EXPECT_EQ(sources.reads, 4);
}

TEST_F(PowerSourceMonitorTest, ARefusedSourceIsLoggedOnceAndTheSafetyTimerStillRefreshes) {
    // Set before start(), which is when the monitor asks for the notification source.
    failNext(sim::callNames::system::createPowerSourceNotification, 1000);
    PowerSourceMonitor monitor(sources);
    const Subscription watching = watch(monitor);
    monitor.start();
    // The system log keeps warnings at its error level.
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Failed to create power source notification run loop source"));
    // The second start does not try the refused source again, so there is neither a new request
    // nor a second log line.
    monitor.start();
    EXPECT_EQ(sources.sourcesMade, 1) << "the timer held: nothing changes";
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());

    setBattery(20, false);
    settle();
    EXPECT_THAT(published, IsEmpty()) << "no notification heard";
    // Without notifications the timer is the only way to the new charge, so a change can go unseen
    // for up to 60 seconds.
    time.advance(std::chrono::seconds(60));
    EXPECT_THAT(published, ElementsAre(PowerState{20.0, false, false}));
}

TEST_F(PowerSourceMonitorTest, DestroyingItEndsTheSourceAndTheTimerEvenWithANotificationOnItsWay) {
    // Held by pointer so that a task on the loop can destroy it at a chosen moment.
    auto monitor = std::make_unique<PowerSourceMonitor>(sources);
    monitor->start();
    setBattery(30, false);
    settle();
    const int readsWhileLiving = sources.reads;
    EXPECT_EQ(monitor->state().get(), (PowerState{30.0, false, false}));

    // Deliberately not settled yet: the notification must still be under way when the destruction
    // is queued behind it.
    setBattery(40, false);
    // Ends after the notification arrives and hands the refresh a task of its own, before that task runs.
    loop.post([&] { monitor.reset(); });
    settle();
    // Long enough for five timer periods, so a timer left running would add reads.
    time.advance(std::chrono::minutes(5));
    EXPECT_EQ(sources.reads, readsWhileLiving) << "nothing reads once it is gone";
}

}  // namespace
}  // namespace vell::test
