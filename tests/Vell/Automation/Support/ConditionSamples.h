/*
 * Builds a fixed list of sample trigger conditions for tests that have to cover the whole set of
 * cases. The function takes no input and keeps no state: each call returns a new vector that the
 * caller owns. Cases without fields appear as empty braces, and the others carry literal values,
 * some of them chosen to be awkward to store or compare.
 */
#pragma once

#include "Vell/Automation/TriggerCondition.h"

#include <limits>
#include <vector>

namespace vell::test {

// One condition of every case, in declaration order, each field set to something other than its default.
inline std::vector<TriggerCondition> sampleConditionOfEveryCase() {
    namespace cnd = vell::conditions;
    // Several values catch lossy handling: " Backup " keeps its outer spaces, the weekly
    // schedule's first number is larger than its second, and 0x8000000000000001 needs all 64 bits,
    // so a signed integer or a double could not hold it. A new case belongs at its place in the
    // declaration order.
    return {
        {cnd::BatteryBelow{20}},
        {cnd::BatteryAtOrAbove{80.5}},
        {cnd::OnACPower{}},
        {cnd::OnBatteryPower{}},
        {cnd::Charging{}},
        {cnd::FrontmostApp{"com.example.editor"}},
        {cnd::AppRunning{"com.example.player"}},
        {cnd::NetworkConnected{}},
        {cnd::VPNActive{}},
        {cnd::WifiSSID{"Home Net"}},
        {cnd::BluetoothConnected{"Keyboard"}},
        {cnd::AudioOutput{"Headphones"}},
        {cnd::ExternalDisplayConnected{}},
        {cnd::ExternalDriveConnected{}},
        {cnd::RemovableDriveConnected{}},
        {cnd::NetworkVolumeConnected{}},
        {cnd::ExternalVolumeNamed{" Backup "}},
        {cnd::ExternalVolumeUUID{"0A1B-2C3D"}},
        {cnd::Schedule{540, 1020}},
        {cnd::WeeklySchedule{1320, 360, {ScheduleWeekday::friday, ScheduleWeekday::sunday}}},
        {cnd::FocusActive{}},
        {cnd::FocusMode{"Work"}},
        {cnd::NearLocation{52.52, 13.405, 250, "Office"}},
        {cnd::EnergyMode{EnergyModeMatch::notLow}},
        {cnd::LowPowerMode{}},
        {cnd::ThermalPressure{ThermalLevel::serious}},
        {cnd::CameraInUse{}},
        {cnd::MicrophoneInUse{}},
        {cnd::ScriptResult{"/Users/me/check.sh", "ready"}},
        {cnd::ImageChanged{"com.example.clock:Clock:1", std::numeric_limits<std::uint64_t>::max(), 0x8000000000000001,
                      ImageComparisonMode::exact, std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}}},
        {cnd::ItemSeekingAttention{"com.example.mail:Mail"}},
    };
}

}  // namespace vell::test
