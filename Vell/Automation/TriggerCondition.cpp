/*
 * Supplies the stored name of each case and a hash that agrees with equality. The hash starts from
 * the case index and folds in the payload's fields in the order fields() lists them, choosing a
 * helper overload by field type. A field added to fields() is therefore hashed without changes
 * here, provided an overload or hashCombine accepts its type.
 */
#include "Vell/Automation/TriggerCondition.h"

#include "Shared/WindowServer/HashCombine.h"

#include <string_view>
#include <type_traits>

namespace vell {

namespace {

template <class T>
void hashConditionField(std::size_t& seed, const T& value) {
    if constexpr (std::is_enum_v<T>) {
        hashCombine(seed, static_cast<int>(value));
    } else {
        hashCombine(seed, value);
    }
}

// A set iterates in sorted order, so equal sets hash alike however they were filled.
void hashConditionField(std::size_t& seed, const std::set<ScheduleWeekday>& weekdays) {
    hashCombine(seed, weekdays.size());
    for (const ScheduleWeekday day : weekdays) hashCombine(seed, rawValue(day));
}

void hashConditionField(std::size_t& seed, const std::vector<std::uint8_t>& bytes) {
    // Views the bytes as characters to hash their content without copying them.
    hashCombine(seed, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Has to stay below the byte vector overload: the inner call on a standard library type sees only
// the overloads declared before this template.
template <class T>
void hashConditionField(std::size_t& seed, const std::optional<T>& value) {
    // Hashing the presence first keeps an absent value apart from a present zero.
    hashCombine(seed, value.has_value());
    if (value) hashConditionField(seed, *value);
}

}  // namespace

const std::array<std::string_view, std::variant_size_v<TriggerCondition::Payload>>& TriggerCondition::caseNames() {
    // The order must follow the Payload alternatives, because caseName() indexes this array by
    // case.
    static constexpr std::array<std::string_view, std::variant_size_v<Payload>> kNames = {
        "batteryBelow",          "batteryAtOrAbove",        "onACPower",
        "onBatteryPower",        "charging",                "frontmostApp",
        "appRunning",            "networkConnected",        "vpnActive",
        "wifiSSID",              "bluetoothConnected",      "audioOutput",
        "externalDisplayConnected", "externalDriveConnected", "removableDriveConnected",
        "networkVolumeConnected", "externalVolumeNamed",    "externalVolumeUUID",
        "schedule",              "weeklySchedule",          "focusActive",
        "focusMode",             "nearLocation",            "energyMode",
        "lowPowerMode",          "thermalPressure",         "cameraInUse",
        "microphoneInUse",       "scriptResult",            "imageChanged",
        "itemSeekingAttention"};
    return kNames;
}

}  // namespace vell

std::size_t std::hash<vell::TriggerCondition>::operator()(const vell::TriggerCondition& condition) const noexcept {
    // Starting from the case separates payloads with equal fields, such as a WifiSSID and a
    // BluetoothConnected of the same name.
    std::size_t seed = condition.payload.index();
    std::visit(
        [&seed](const auto& payload) {
            // Payloads without data have no fields() member, so this branch must be dropped at
            // compile time for them. Their hash is the case index alone.
            if constexpr (!std::is_empty_v<std::decay_t<decltype(payload)>>) {
                std::apply([&seed](const auto&... fields) { (vell::hashConditionField(seed, fields), ...); },
                           payload.fields());
            }
        },
        condition.payload);
    return seed;
}
