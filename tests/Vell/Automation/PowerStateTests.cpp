/*
 * Checks how the list of power source descriptions becomes one state of charge, AC power and
 * charging. The conversion first chooses a source and then takes the values from it, with a
 * fallback to the other sources for AC power alone. The comparison of states is checked as well,
 * because a charge that is not a number would upset it.
 */
#include "Vell/Automation/PowerState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vell::test {
namespace {

// Adds the type that makes the conversion prefer this source over others.
PlistDictionary internalBattery(PlistDictionary keys) {
    keys.emplace("Type", "InternalBattery");
    return keys;
}

TEST(PowerStateTests, TheChosenSourceGivesTheChargeTheACPowerAndTheCharging) {
    // An internal battery is chosen wherever it stands, even without a usable capacity; otherwise
    // the first source with a maximum above 0. The charge is current over maximum, held to 0 to
    // 100: 50 of 80 gives 62.5, and 120 of 100 gives 100. Charging comes from the chosen source
    // alone, so a charging UPS that was not chosen leaves it false. AC power follows the chosen
    // source's state if it has one, else any source on AC power. Only an empty list counts as AC
    // power by itself.
    const struct {
        const char* name;
        std::vector<PlistDictionary> descriptions;
        PowerState expected;
    } cases[] = {
        {"no source at all: a desktop", {}, {std::nullopt, true, false}},
        {"an internal battery",
         {internalBattery({{"Current Capacity", 50}, {"Max Capacity", 80}, {"Power Source State", "Battery Power"},
                           {"Is Charging", true}})},
         {62.5, false, true}},
        {"a real capacity keeps its fraction",
         {internalBattery({{"Current Capacity", 1.0}, {"Max Capacity", 8.0}, {"Power Source State", "AC Power"}})},
         {12.5, true, false}},
        // Without a "Power Source State" anywhere, a list of sources is not on AC power.
        {"a charge above its maximum", {internalBattery({{"Current Capacity", 120}, {"Max Capacity", 100}})},
         {100.0, false, false}},
        {"a negative charge", {internalBattery({{"Current Capacity", -5}, {"Max Capacity", 100}})}, {0.0, false, false}},
        {"a maximum of 0", {internalBattery({{"Current Capacity", 5}, {"Max Capacity", 0}})}, {std::nullopt, false, false}},
        {"capacities that are no numbers",
         {internalBattery({{"Current Capacity", "50"}, {"Max Capacity", 100}, {"Is Charging", true}})},
         {std::nullopt, false, true}},
        {"without a battery, the first source with a positive maximum",
         {{{"Type", "UPS"}, {"Max Capacity", 0}, {"Current Capacity", 9}, {"Power Source State", "AC Power"}},
          {{"Type", "UPS"}, {"Max Capacity", 10}, {"Current Capacity", 4}, {"Power Source State", "Battery Power"}}},
         {40.0, false, false}},
        {"the internal battery is chosen wherever it stands",
         {{{"Type", "UPS"}, {"Max Capacity", 10}, {"Current Capacity", 10}},
          internalBattery({{"Current Capacity", 30}, {"Max Capacity", 100}})},
         {30.0, false, false}},
        {"the chosen source's state decides over another's AC power",
         {internalBattery({{"Current Capacity", 10}, {"Max Capacity", 100}, {"Power Source State", "Off Line"}}),
          {{"Type", "UPS"}, {"Power Source State", "AC Power"}}},
         {10.0, false, false}},
        {"a chosen source without a state: any source on AC power",
         {internalBattery({{"Current Capacity", 10}, {"Max Capacity", 100}}),
          {{"Type", "UPS"}, {"Power Source State", "AC Power"}}},
         {10.0, true, false}},
        {"no source chosen, none on AC power",
         {{{"Type", "UPS"}, {"Power Source State", "Battery Power"}, {"Is Charging", true}}},
         {std::nullopt, false, false}},
        {"no source chosen, one on AC power charging",
         {{{"Type", "UPS"}, {"Power Source State", "AC Power"}, {"Is Charging", true}}},
         {std::nullopt, true, false}},
        {"charging read from a number 1", {internalBattery({{"Is Charging", 1}})}, {std::nullopt, false, true}},
        {"charging that is no truth value", {internalBattery({{"Is Charging", "yes"}})}, {std::nullopt, false, false}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PowerState::fromSourceDescriptions(testCase.descriptions), testCase.expected) << testCase.name;
    }
}

TEST(PowerStateTests, APercentageThatIsNoNumberBecomes0AndNeverEqualsItself) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Infinity over infinity is NaN, which comes out as 0. The two checks after it give no
    // percentage at all: a NaN maximum is not above 0, and a missing maximum leaves nothing to
    // divide by.
    EXPECT_EQ(PowerState::batteryPercentageIn({{"Current Capacity", infinity}, {"Max Capacity", infinity}}), 0.0);
    EXPECT_EQ(PowerState::batteryPercentageIn({{"Current Capacity", 1}, {"Max Capacity", std::nan("")}}), std::nullopt);
    EXPECT_EQ(PowerState::batteryPercentageIn({{"Current Capacity", 1}}), std::nullopt);

    const PowerState notANumber{std::nan(""), true, false};
    // NaN differs from itself, so a state holding one would look changed at every comparison, even
    // against its own copy.
    EXPECT_NE(notANumber, notANumber);
    // A default state has no percentage, is on AC power and is not charging, the same as a Mac
    // without power sources. Unknown charge must stay distinct from an empty battery.
    EXPECT_NE(PowerState{}, (PowerState{0.0, true, false})) << "no percentage is not 0";
    EXPECT_EQ(PowerState{}, (PowerState{std::nullopt, true, false}));
}

}  // namespace
}  // namespace vell::test
