/*
 * Connects the stored condition cases with the kinds an editor offers. A table indexed by payload
 * case gives the kind, initial() builds a starting condition for a kind, and changingKind() builds
 * on it while carrying over the values that the old and new payloads share. Small helpers pull
 * those shared values out: a battery percentage, a bundle identifier, a watched item or a free
 * text. Nothing here alters the condition it is called on; each change comes back as a new value.
 */
#include "Vell/Automation/TriggerCondition.h"

#include "Vell/Diagnostics/UnicodeText.h"

namespace vell {

namespace {

namespace cnd = conditions;
using Kind = TriggerConditionKind;

// Indexed by condition case.
constexpr std::array<Kind, std::variant_size_v<TriggerCondition::Payload>> kKindOfCase = {
    Kind::batteryBelow,        Kind::batteryAtOrAbove,   Kind::onACPower,          Kind::onBatteryPower,
    Kind::charging,            Kind::frontmostApp,       Kind::appRunning,         Kind::networkConnected,
    Kind::vpnActive,           Kind::wifiSSID,           Kind::bluetoothConnected, Kind::audioOutput,
    Kind::externalDisplay,     Kind::externalDrive,      Kind::removableDrive,     Kind::networkVolume,
    Kind::externalVolumeNamed, Kind::externalVolumeUUID, Kind::schedule,           Kind::schedule,
    Kind::focusActive,         Kind::focusModeNamed,     Kind::nearLocation,       Kind::energyMode,
    Kind::energyMode,          Kind::thermalPressure,    Kind::cameraInUse,        Kind::microphoneInUse,
    Kind::scriptResult,        Kind::imageChanged,       Kind::itemSeekingAttention};

// Starting values for a fresh condition. The two battery ones also step in when changingKind()
// comes from a condition that has no percentage.
constexpr double kInitialBatteryBelow = 20;
constexpr double kInitialBatteryAtOrAbove = 80;
constexpr double kInitialRadiusMeters = 150;

// The set is built on the first call and then shared by reference, so callers copy it into their
// own payload.
const std::set<ScheduleWeekday>& everyWeekday() {
    static const std::set<ScheduleWeekday> kEveryDay(kAllScheduleWeekdays.begin(), kAllScheduleWeekdays.end());
    return kEveryDay;
}

// The free-text field of the six conditions that have one.
struct FreeTextField {
    std::string* operator()(cnd::WifiSSID& payload) const { return &payload.name; }
    std::string* operator()(cnd::BluetoothConnected& payload) const { return &payload.name; }
    std::string* operator()(cnd::AudioOutput& payload) const { return &payload.contains; }
    std::string* operator()(cnd::ExternalVolumeNamed& payload) const { return &payload.name; }
    std::string* operator()(cnd::ExternalVolumeUUID& payload) const { return &payload.uuid; }
    std::string* operator()(cnd::FocusMode& payload) const { return &payload.name; }
    // Catches the payloads not named above, since an exact non-template overload wins over a
    // template. A new payload with a text field compiles without its own overload but is then
    // treated as having no text.
    template <class Payload>
    std::string* operator()(Payload&) const {
        return nullptr;
    }
};

// Takes the payload by value because FreeTextField hands out mutable pointers. The pointer leads
// into this local copy, so the text is copied out before returning. Nullopt means the case has no
// text field, while an empty field gives an empty string.
std::optional<std::string> freeText(TriggerCondition::Payload payload) {
    const std::string* field = std::visit(FreeTextField{}, payload);
    return field ? std::optional(*field) : std::nullopt;
}

// Lets a threshold survive a switch between the two battery kinds: 35 in BatteryBelow becomes 35
// in BatteryAtOrAbove, not the initial 80.
std::optional<double> batteryPercentage(const TriggerCondition::Payload& payload) {
    if (const auto* below = std::get_if<cnd::BatteryBelow>(&payload)) return below->percentage;
    if (const auto* atOrAbove = std::get_if<cnd::BatteryAtOrAbove>(&payload)) return atOrAbove->percentage;
    return std::nullopt;
}

std::string bundleIdentifier(const TriggerCondition::Payload& payload) {
    if (const auto* frontmost = std::get_if<cnd::FrontmostApp>(&payload)) return frontmost->bundleID;
    if (const auto* running = std::get_if<cnd::AppRunning>(&payload)) return running->bundleID;
    return {};
}

// The item is the one value the two watching conditions share. Other cases give an empty
// identifier.
std::string watchedItemIdentifier(const TriggerCondition::Payload& payload) {
    if (const auto* image = std::get_if<cnd::ImageChanged>(&payload)) return image->itemIdentifier;
    if (const auto* attention = std::get_if<cnd::ItemSeekingAttention>(&payload)) return attention->itemIdentifier;
    return {};
}

// The payload itself when it is of case P, else the kind's initial condition.
template <class P>
TriggerCondition sameCaseElse(const TriggerCondition& condition, Kind kind) {
    return std::holds_alternative<P>(condition.payload) ? condition : TriggerCondition::initial(kind);
}

}  // namespace

// Not reversible: Schedule and WeeklySchedule both give the schedule kind, and EnergyMode and
// LowPowerMode both give energyMode. Code that needs the exact case has to look at the payload.
TriggerConditionKind TriggerCondition::kind() const { return kKindOfCase[payload.index()]; }

TriggerCondition TriggerCondition::initial(TriggerConditionKind kind) {
    switch (kind) {
        case Kind::batteryBelow: return {cnd::BatteryBelow{kInitialBatteryBelow}};
        case Kind::batteryAtOrAbove: return {cnd::BatteryAtOrAbove{kInitialBatteryAtOrAbove}};
        case Kind::onACPower: return {cnd::OnACPower{}};
        case Kind::onBatteryPower: return {cnd::OnBatteryPower{}};
        case Kind::charging: return {cnd::Charging{}};
        case Kind::frontmostApp: return {cnd::FrontmostApp{}};
        case Kind::appRunning: return {cnd::AppRunning{}};
        case Kind::networkConnected: return {cnd::NetworkConnected{}};
        case Kind::vpnActive: return {cnd::VPNActive{}};
        case Kind::wifiSSID: return {cnd::WifiSSID{}};
        case Kind::bluetoothConnected: return {cnd::BluetoothConnected{}};
        case Kind::audioOutput: return {cnd::AudioOutput{}};
        case Kind::externalDisplay: return {cnd::ExternalDisplayConnected{}};
        case Kind::externalDrive: return {cnd::ExternalDriveConnected{}};
        case Kind::externalVolumeNamed: return {cnd::ExternalVolumeNamed{}};
        case Kind::removableDrive: return {cnd::RemovableDriveConnected{}};
        case Kind::networkVolume: return {cnd::NetworkVolumeConnected{}};
        case Kind::externalVolumeUUID: return {cnd::ExternalVolumeUUID{}};
        // Minutes since midnight: 9 * 60 = 540 and 17 * 60 = 1020, so the window runs from 09:00
        // up to 17:00.
        case Kind::schedule: return {cnd::WeeklySchedule{9 * 60, 17 * 60, everyWeekday()}};
        case Kind::focusActive: return {cnd::FocusActive{}};
        case Kind::focusModeNamed: return {cnd::FocusMode{}};
        case Kind::nearLocation: return {cnd::NearLocation{0, 0, kInitialRadiusMeters, {}}};
        case Kind::energyMode: return {cnd::EnergyMode{EnergyModeMatch::low}};
        case Kind::thermalPressure: return {cnd::ThermalPressure{ThermalLevel::serious}};
        case Kind::cameraInUse: return {cnd::CameraInUse{}};
        case Kind::microphoneInUse: return {cnd::MicrophoneInUse{}};
        case Kind::scriptResult: return {cnd::ScriptResult{}};
        case Kind::imageChanged: return {cnd::ImageChanged{}};
        case Kind::itemSeekingAttention: return {cnd::ItemSeekingAttention{}};
    }
    // Reached only with a value outside the enumeration. The result then holds the first
    // alternative, BatteryBelow with percentage 0.
    return {};
}

// Kinds with data to carry have their own branch. Asking for the kind the condition already has
// keeps its values, apart from the conversions noted in the schedule, energy and image branches.
TriggerCondition TriggerCondition::changingKind(TriggerConditionKind kind) const {
    switch (kind) {
        case Kind::batteryBelow:
            return {cnd::BatteryBelow{batteryPercentage(payload).value_or(kInitialBatteryBelow)}};
        case Kind::batteryAtOrAbove:
            return {cnd::BatteryAtOrAbove{batteryPercentage(payload).value_or(kInitialBatteryAtOrAbove)}};
        case Kind::frontmostApp: return {cnd::FrontmostApp{bundleIdentifier(payload)}};
        case Kind::appRunning: return {cnd::AppRunning{bundleIdentifier(payload)}};
        case Kind::wifiSSID:
        case Kind::bluetoothConnected:
        case Kind::audioOutput:
        case Kind::externalVolumeNamed:
        case Kind::externalVolumeUUID:
        case Kind::focusModeNamed: {
            // Starting from initial(kind) selects the right payload case, and the visit then finds
            // its text field. The result is dereferenced unchecked, so a kind may be listed here
            // only if FreeTextField has an overload for its payload.
            TriggerCondition changed = initial(kind);
            *std::visit(FreeTextField{}, changed.payload) = freeText(payload).value_or("");
            return changed;
        }
        case Kind::schedule:
            // A daily schedule becomes a weekly one on all days with the same times, so it holds
            // at the same moments as before but now has weekdays to edit.
            if (const auto* daily = std::get_if<cnd::Schedule>(&payload)) {
                return {cnd::WeeklySchedule{daily->startMinutes, daily->endMinutes, everyWeekday()}};
            }
            return sameCaseElse<cnd::WeeklySchedule>(*this, kind);
        case Kind::nearLocation: return sameCaseElse<cnd::NearLocation>(*this, kind);
        // LowPowerMode is a different case and so turns into the initial EnergyMode, whose match
        // is low. Both test the same state, so the meaning is kept.
        case Kind::energyMode: return sameCaseElse<cnd::EnergyMode>(*this, kind);
        case Kind::thermalPressure: return sameCaseElse<cnd::ThermalPressure>(*this, kind);
        case Kind::scriptResult: return sameCaseElse<cnd::ScriptResult>(*this, kind);
        case Kind::imageChanged:
            if (const auto* image = std::get_if<cnd::ImageChanged>(&payload)) {
                cnd::ImageChanged kept = *image;
                // An absent mode is already compared as fuzzy when the condition is tested.
                // Writing it out leaves that outcome alone, but the result no longer equals, or
                // need hash like, the condition it came from.
                if (!kept.comparisonMode) kept.comparisonMode = ImageComparisonMode::fuzzy;
                return {std::move(kept)};
            }
            // Only the item is carried. With no reference hash yet, the new condition cannot hold
            // until one is filled in.
            return {cnd::ImageChanged{watchedItemIdentifier(payload)}};
        case Kind::itemSeekingAttention: return {cnd::ItemSeekingAttention{watchedItemIdentifier(payload)}};
        // The remaining kinds have payloads without fields, so there is nothing to carry. A new
        // kind with fields also lands here and loses its values unless it gets a branch.
        default: return initial(kind);
    }
}

TriggerCondition TriggerCondition::withTextValue(std::string_view text) const {
    TriggerCondition changed = *this;
    std::string* field = std::visit(FreeTextField{}, changed.payload);
    if (!field) return changed;
    // Volume names and UUIDs are trimmed again when tested, so trimming here makes the stored text
    // agree with what is compared.
    const bool trims = std::holds_alternative<cnd::ExternalVolumeNamed>(payload) ||
                       std::holds_alternative<cnd::ExternalVolumeUUID>(payload);
    *field = trims ? trimmingWhiteSpace(text) : std::string(text);
    return changed;
}

}  // namespace vell
