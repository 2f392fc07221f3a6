/*
 * Puts a trigger condition into a short English sentence for a person to read. displayText()
 * visits the condition's payload with a Description, which has one overload for each kind of
 * condition and returns the finished text. The helpers above it shape numbers, paths, quotes and
 * level names, while the sources passed in supply the calendar, the current time and the workspace
 * for times and application names. Where a condition's text field is still empty, the sentence
 * falls back to a general wording instead of showing empty quotes.
 */
#include "Vell/Automation/TriggerCondition.h"

#include "Vell/Diagnostics/UnicodeText.h"

#include <cmath>
#include <cstdio>

namespace vell {

namespace {

namespace cnd = conditions;

constexpr std::string_view kOpenQuote = "\u201C";
constexpr std::string_view kCloseQuote = "\u201D";

std::string curlyQuoted(std::string_view text) {
    return std::string(kOpenQuote) + std::string(text) + std::string(kCloseQuote);
}

// A whole number in decimal digits, written from the floating-point value itself: one that is not finite or
// lies past the integer range reads as the formatter has it ("inf", "nan", all its digits), never through a cast.
std::string wholeNumberText(double wholeValue) {
    // Room for the longest result: the largest finite double has 309 digits, and a sign and the
    // terminator make 311.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", wholeValue + 0.0);  // + 0.0 turns -0 into 0
    return text;
}

// Rounds halves away from zero before formatting, so 20.5 reads "21%"; "%.0f" alone would normally
// round that tie to the even 20. A value of -0.4 rounds to -0 and reads "0%".
std::string roundedPercentage(double percentage) { return wholeNumberText(std::round(percentage)) + "%"; }

// The path's last component, trailing slashes passed over; the root is itself.
std::string_view lastPathComponent(std::string_view path) {
    // "/opt/checks/run.sh/" is first cut to "/opt/checks/run.sh", then to "run.sh". The result is
    // a view into `path`, so a caller that keeps it longer must copy it.
    const auto end = path.find_last_not_of('/');
    // Reached with no character other than slashes: an empty path stays empty, and "//" gives "/".
    if (end == std::string_view::npos) return path.empty() ? path : path.substr(0, 1);
    const std::string_view trimmed = path.substr(0, end + 1);
    const auto slash = trimmed.rfind('/');
    return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

// Critical is the highest level, so it alone goes without "or higher".
std::string_view thermalLevelText(ThermalLevel level) {
    switch (level) {
        case ThermalLevel::fair: return "fair or higher";
        case ThermalLevel::serious: return "serious or higher";
        case ThermalLevel::critical: return "critical";
    }
    // Reached only by a value outside the enumerators, which then reads as empty text.
    return {};
}

std::string_view energyModeText(EnergyModeMatch match) {
    switch (match) {
        case EnergyModeMatch::low: return "Low Power Mode is on";
        case EnergyModeMatch::notLow: return "Low Power Mode is off";
        case EnergyModeMatch::automatic: return "Energy Mode is Automatic";
        case EnergyModeMatch::high: return "Energy Mode is High Power";
    }
    return {};
}

// The visitor for a condition's payload. std::visit needs a matching overload for every
// alternative, so a new kind of condition does not compile until it has its sentence here. It
// holds the sources by reference and must not outlive them.
struct Description {
    const ConditionTextSources& sources;

    // Writes the times in the order given, also when the start is later than the end, as in a
    // window that runs past midnight.
    std::string window(std::int64_t start, std::int64_t end) const {
        return "Between " + TriggerCondition::timeText(start, sources.calendar, sources.now) + " and " +
               TriggerCondition::timeText(end, sources.calendar, sources.now);
    }
    // `empty` is a whole sentence, returned before any name is looked up; `suffix` is added
    // straight after the name and so brings its own leading space.
    std::string application(const std::string& bundleID, std::string_view empty, std::string_view suffix) const {
        if (bundleID.empty()) return std::string(empty);
        return TriggerCondition::appDisplayName(bundleID, sources.workspace) + std::string(suffix);
    }

    std::string operator()(const cnd::BatteryBelow& c) const { return "Battery is below " + roundedPercentage(c.percentage); }
    std::string operator()(const cnd::BatteryAtOrAbove& c) const {
        return "Battery is at or above " + roundedPercentage(c.percentage);
    }
    std::string operator()(const cnd::OnACPower&) const { return "Connected to power"; }
    std::string operator()(const cnd::OnBatteryPower&) const { return "Running on battery"; }
    std::string operator()(const cnd::Charging&) const { return "Battery is charging"; }
    std::string operator()(const cnd::FrontmostApp& c) const {
        return application(c.bundleID, "An app is frontmost", " is frontmost");
    }
    std::string operator()(const cnd::AppRunning& c) const {
        return application(c.bundleID, "An app is running", " is running");
    }
    std::string operator()(const cnd::NetworkConnected&) const { return "Network is connected"; }
    std::string operator()(const cnd::VPNActive&) const { return "VPN is active"; }
    std::string operator()(const cnd::WifiSSID& c) const {
        return c.name.empty() ? "On a Wi-Fi network" : "On Wi-Fi " + curlyQuoted(c.name);
    }
    std::string operator()(const cnd::BluetoothConnected& c) const {
        return c.name.empty() ? "A Bluetooth device is connected" : curlyQuoted(c.name) + " is connected";
    }
    std::string operator()(const cnd::AudioOutput& c) const {
        return c.contains.empty() ? "Audio output device" : "Audio output is " + curlyQuoted(c.contains);
    }
    std::string operator()(const cnd::ExternalDisplayConnected&) const { return "External display is connected"; }
    std::string operator()(const cnd::ExternalDriveConnected&) const { return "External drive is connected"; }
    std::string operator()(const cnd::RemovableDriveConnected&) const { return "A removable drive is connected"; }
    std::string operator()(const cnd::NetworkVolumeConnected&) const { return "A network volume is mounted"; }
    std::string operator()(const cnd::ExternalVolumeNamed& c) const {
        // Trimmed first, so a name of nothing but spaces counts as empty, and " Backup " is quoted
        // without its outer spaces.
        const std::string name = trimmingWhiteSpace(c.name);
        return name.empty() ? "A named external drive is connected" : "External drive " + curlyQuoted(name) + " is connected";
    }
    std::string operator()(const cnd::ExternalVolumeUUID& c) const {
        const std::string uuid = trimmingWhiteSpace(c.uuid);
        return uuid.empty() ? "A specific external volume is mounted" : "Volume with ID " + curlyQuoted(uuid) + " is mounted";
    }
    std::string operator()(const cnd::Schedule& c) const { return window(c.startMinutes, c.endMinutes); }
    std::string operator()(const cnd::WeeklySchedule& c) const {
        const std::string days = TriggerCondition::weekdaysText(c.weekdays);
        const std::string times = window(c.startMinutes, c.endMinutes);
        // Depends on the exact wording of weekdaysText(): should its "every day" change, this test
        // would fail and daily schedules would gain a needless " on " and the days.
        return days == "every day" ? times : times + " on " + days;
    }
    std::string operator()(const cnd::FocusActive&) const { return "A Focus is active"; }
    std::string operator()(const cnd::FocusMode& c) const {
        return c.name.empty() ? "A Focus mode is active" : "Focus Filter profile is " + curlyQuoted(c.name);
    }
    std::string operator()(const cnd::NearLocation& c) const {
        // The radius is cut, not rounded as percentages are: 150.9 reads "150m".
        return "Within " + wholeNumberText(std::trunc(c.radiusMeters)) + "m of " +
               (c.label.empty() ? std::string("a saved location") : curlyQuoted(c.label));
    }
    std::string operator()(const cnd::EnergyMode& c) const { return std::string(energyModeText(c.match)); }
    // Shares its words with the low case of EnergyMode, so both conditions read the same.
    std::string operator()(const cnd::LowPowerMode&) const { return std::string(energyModeText(EnergyModeMatch::low)); }
    std::string operator()(const cnd::ThermalPressure& c) const {
        return "Thermal pressure is " + std::string(thermalLevelText(c.atLeast));
    }
    std::string operator()(const cnd::CameraInUse&) const { return "Camera is in use"; }
    std::string operator()(const cnd::MicrophoneInUse&) const { return "Microphone is in use"; }
    std::string operator()(const cnd::ScriptResult& c) const {
        const std::string script = c.path.empty() ? "a script" : std::string(lastPathComponent(c.path));
        // An empty expected output means the sentence speaks of the exit status instead. With the
        // path "/opt/checks/vpn.sh", it reads "vpn.sh exits 0"; with "up" expected, the ending
        // becomes "outputs" and the quoted word.
        return script + (c.expectedOutput.empty() ? " exits 0" : " outputs " + curlyQuoted(c.expectedOutput));
    }
    std::string operator()(const cnd::ImageChanged& c) const {
        // Without a reference hash the sentence tells the person to capture one.
        return c.referenceHash ? "A watched icon changed" : "An icon changed (capture a reference)";
    }
    std::string operator()(const cnd::ItemSeekingAttention&) const { return "An icon is asking for attention"; }
};

}  // namespace

// The Description lives only for this call and the returned string owns its text, so the sources
// may go afterwards.
std::string TriggerCondition::displayText(const ConditionTextSources& sources) const {
    return std::visit(Description{sources}, payload);
}

}  // namespace vell
