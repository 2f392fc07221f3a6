/*
 * Checks what a program learns about power from three sources: the list of power sources, the
 * dynamic store and the process's own power state. Each test changes the simulated Mac by loading
 * a scenario or by a control call, then reads the result through the platform's interfaces. A
 * direct read sees the change at once, whereas callbacks run on the main run loop, so tests call
 * settle() before they count them. Registrations last as long as the object they return, and
 * resetting it ends the notices.
 */
#include "Platform/System/DynamicStore.h"
#include "Platform/System/PowerSources.h"
#include "Platform/System/ProcessPowerInfo.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Service/Scenario.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view kSettingsKey = "State:/IOKit/PowerManagement/CurrentSettings";

class SystemFacilityTest : public sim::test::SimulatedMacTest {
protected:
    // The control call must succeed here, so tests that expect a mode to be refused make the call
    // themselves.
    void setEnergyMode(const char* mode) {
        ASSERT_TRUE(vell.call(sim::callNames::control::setEnergyMode, {{"energyMode", mode}}).ok()) << mode;
    }
};

TEST_F(SystemFacilityTest, PowerSourcesAreTheScenariosDescriptionsAndEachChangeIsHeardWhileTheSourceLives) {
    PowerSources& sources = platform.powerSources();
    EXPECT_THAT(sources.sourceDescriptions().value(), IsEmpty()) << "a desktop has none";

    int heard = 0;
    // The returned source keeps the registration alive, so it stays in a variable until the test
    // resets it on purpose.
    auto source = sources.notifyChanges([&] { ++heard; });
    ASSERT_TRUE(source.has_value());
    sim::loadScenario(world, sim::parseScenario(R"({"powerSources": [
        {"Type": "InternalBattery", "Current Capacity": 42, "Max Capacity": 100, "Power Source State": "Battery Power",
         "Is Charging": false},
        {"Type": "UPS", "Max Capacity": 7.5}]})"));
    // The world has changed already, but the callback is still waiting for the loop to run.
    EXPECT_EQ(heard, 0) << "heard on the main run loop";
    settle();
    EXPECT_EQ(heard, 1);
    const PlistArray descriptions = sources.sourceDescriptions().value();
    ASSERT_EQ(descriptions.size(), 2u);
    const auto& battery = *descriptions[0].getIf<PlistDictionary>();
    EXPECT_EQ(battery.at("Type"), PlistValue("InternalBattery"));
    // Values keep their JSON kind on the way: 42 stays a whole number, false a boolean and 7.5 a
    // fraction, and keys a source does not have are not filled in.
    EXPECT_EQ(battery.at("Current Capacity"), PlistValue(42));
    EXPECT_EQ(battery.at("Is Charging"), PlistValue(false));
    EXPECT_EQ(descriptions[1].getIf<PlistDictionary>()->at("Max Capacity"), PlistValue(7.5));

    // An empty list is a change like any other and is heard once, which brings the count to 2.
    ASSERT_TRUE(vell.call(sim::callNames::control::setPowerSources, {{"powerSources", nlohmann::json::array()}}).ok());
    settle();
    EXPECT_EQ(heard, 2);
    source.reset();
    sim::loadScenario(world, sim::parseScenario(R"({"powerSources": [{"Type": "UPS"}]})"));
    settle();
    EXPECT_EQ(heard, 2) << "nothing once the source is gone";
}

TEST_F(SystemFacilityTest, RefusedCallsLeaveNoSourceAndNoDescriptions) {
    PowerSources& sources = platform.powerSources();
    // The failure is set for one named call and has to be in place before that call is made.
    failNext(sim::callNames::system::createPowerSourceNotification, 1000);
    EXPECT_FALSE(sources.notifyChanges([] {}).has_value());
    failNext(sim::callNames::system::powerSources, 1000);
    EXPECT_FALSE(sources.sourceDescriptions().has_value());

    DynamicStore& store = platform.dynamicStore();
    failNext(sim::callNames::system::createStore, 1000);
    EXPECT_EQ(store.connect("com.example.refused"), nullptr);
    // The failure set above was used up by the first connect, so the same call now goes through.
    const auto connection = store.connect("com.example.watcher");
    ASSERT_NE(connection, nullptr);
    failNext(sim::callNames::system::watchStoreKeys, 1000);
    EXPECT_FALSE(connection->watchKeys({std::string(kSettingsKey)}, [](const auto&) {}).has_value());
    // The failed watch did not close the connection that asked for it, so that one is still
    // listed.
    EXPECT_THAT(world.storeConnections(), ElementsAre("com.example.watcher")) << "the refused one was never opened";
}

TEST_F(SystemFacilityTest, TheStoreHoldsThePowerManagementSettingsAsTheEnergyModeSetsThem) {
    const auto connection = platform.dynamicStore().connect("com.example.reader");
    ASSERT_NE(connection, nullptr);
    // Reads the store afresh on each call and dereferences without a check, so it suits only a key
    // known to be there.
    const auto settings = [&] { return *connection->copyValue(kSettingsKey)->getIf<PlistDictionary>(); };
    EXPECT_EQ(settings(), (PlistDictionary{{"LowPowerMode", 0}, {"HighPowerMode", 0}}));
    setEnergyMode("high");
    // The two settings exclude each other: high gives 0 and 1, low gives 1 and 0.
    EXPECT_EQ(settings(), (PlistDictionary{{"LowPowerMode", 0}, {"HighPowerMode", 1}}));
    setEnergyMode("low");
    EXPECT_EQ(settings(), (PlistDictionary{{"LowPowerMode", 1}, {"HighPowerMode", 0}}));
    EXPECT_EQ(connection->copyValue("State:/Network/Global/IPv4"), std::nullopt);

    // A null is not the same as false: it removes the HighPowerMode key altogether, while false
    // would leave it there with 0.
    sim::loadScenario(world, sim::parseScenario(R"({"highPowerMode": null, "lowPowerMode": false})"));
    EXPECT_EQ(settings(), (PlistDictionary{{"LowPowerMode", 0}})) << "a Mac without a high power mode";
    // Both calls are refused, the first because this Mac has no such mode and the second because
    // the name is unknown, and neither alters the stored settings.
    EXPECT_FALSE(vell.call(sim::callNames::control::setEnergyMode, {{"energyMode", "high"}}).ok());
    EXPECT_FALSE(vell.call(sim::callNames::control::setEnergyMode, {{"energyMode", "turbo"}}).ok());
    EXPECT_EQ(settings(), (PlistDictionary{{"LowPowerMode", 0}}));
}

TEST_F(SystemFacilityTest, AWatchedKeyIsHeardOnTheMainRunLoopAfterEachChangeAndOthersAreNot) {
    const auto watcher = platform.dynamicStore().connect("com.example.watcher");
    const auto bystander = platform.dynamicStore().connect("com.example.bystander");
    std::vector<std::vector<std::string>> watchedChanges;
    int bystanderChanges = 0;
    // Two keys are watched but one changes, so the callback must name just that one rather than
    // repeat the whole list.
    auto watching = watcher->watchKeys({"State:/Network/Global/IPv4", std::string(kSettingsKey)},
                                       [&](const std::vector<std::string>& keys) { watchedChanges.push_back(keys); });
    // Watches a key that nothing changes here, which would reveal notices being sent to every
    // connection.
    const auto other = bystander->watchKeys({"State:/Network/Global/IPv4"}, [&](const auto&) { ++bystanderChanges; });
    ASSERT_TRUE(watching.has_value());

    setEnergyMode("high");
    EXPECT_THAT(watchedChanges, IsEmpty()) << "heard on the main run loop";
    settle();
    EXPECT_THAT(watchedChanges, ElementsAre(ElementsAre(std::string(kSettingsKey))));
    setEnergyMode("high");
    settle();
    EXPECT_EQ(watchedChanges.size(), 1u) << "a mode kept is no change";
    EXPECT_EQ(bystanderChanges, 0);

    watching.reset();
    setEnergyMode("automatic");
    settle();
    EXPECT_EQ(watchedChanges.size(), 1u) << "nothing once the watch ends";
}

TEST_F(SystemFacilityTest, LowPowerModeAndTheThermalStateAreReadAndEachChangeHeard) {
    ProcessPowerInfo& info = platform.processPowerInfo();
    EXPECT_FALSE(info.isLowPowerModeEnabled());
    EXPECT_EQ(info.thermalState(), ThermalState::nominal);
    int powerChanges = 0;
    std::vector<ThermalState> thermalChanges;
    // The notice carries no value, so a listener has to ask info for the state and gets the one
    // that holds at delivery.
    const Subscription power = info.powerStateChanges().sink([&](std::monostate) { ++powerChanges; });
    const Subscription thermal =
        info.thermalStateChanges().sink([&](std::monostate) { thermalChanges.push_back(info.thermalState()); });

    sim::loadScenario(world, sim::parseScenario(R"({"lowPowerMode": true, "thermalState": "serious"})"));
    // The scenario has already turned low power mode on, so this call changes nothing and the
    // power count stays at 1.
    setEnergyMode("low");
    ASSERT_TRUE(vell.call(sim::callNames::control::setThermalState, {{"thermalState", "critical"}}).ok());
    EXPECT_FALSE(vell.call(sim::callNames::control::setThermalState, {{"thermalState", "hot"}}).ok());
    settle();
    EXPECT_EQ(powerChanges, 1) << "low power mode kept on is no change";
    // The state went to serious and then to critical before the loop ran. Two notices are
    // delivered, and both read critical; the refused "hot" adds none.
    EXPECT_THAT(thermalChanges, ElementsAre(ThermalState::critical, ThermalState::critical))
        << "read when heard, after both changes";
    EXPECT_TRUE(info.isLowPowerModeEnabled());
    setEnergyMode("automatic");
    settle();
    EXPECT_EQ(powerChanges, 2);
    EXPECT_FALSE(info.isLowPowerModeEnabled());
}

TEST_F(SystemFacilityTest, ScenarioValuesOfTheWrongKindAreRefusedNamingTheKey) {
    // In order: an object in place of the list, a source that is no object, a null inside a
    // source, a number and a string in place of booleans, an unknown thermal state, and a number
    // in place of its name.
    const char* wrong[] = {
        R"({"powerSources": {"Type": "InternalBattery"}})",
        R"({"powerSources": ["InternalBattery"]})",
        R"({"powerSources": [{"Type": null}]})",
        R"({"lowPowerMode": 1})",
        R"({"highPowerMode": "yes"})",
        R"({"thermalState": "warm"})",
        R"({"thermalState": 2})",
    };
    for (const char* scenario : wrong) {
        EXPECT_THROW(sim::loadScenario(world, sim::parseScenario(scenario)), sim::ScenarioError) << scenario;
    }
    // Every scenario above was refused, and the world must still hold its starting values, with
    // nothing half applied.
    EXPECT_TRUE(world.powerSources().empty());
    EXPECT_FALSE(world.lowPowerMode());
    // The value is optional, so comparing with false also checks that the Mac still has a high
    // power mode; a Mac without one would not be equal to false.
    EXPECT_EQ(world.highPowerMode(), false);
    EXPECT_EQ(world.thermalState(), ThermalState::nominal);
}

}  // namespace
}  // namespace vell
