/*
 * Fills the manager's properties from the stored defaults, and on a first launch derives
 * per-display offsets from the system's own item spacing. The configurations are read first
 * because whether that key exists decides about the seeding. The template follows, since seeded
 * entries are copies of it, and the known displays and spacing preferences come last. A part that
 * is absent or does not decode leaves its property as it was, and the remaining parts still load.
 */
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"

#include <algorithm>

// The load, run once as the manager is made. A stored dictionary is read entry by entry: an entry that does not
// read is logged and left out, and the rest are kept, so one bad entry never costs the others (nor, through
// the registration of the connected displays, their settings).

namespace vell {

namespace {

// Writes one error line per entry, each naming the display and what went wrong with it.
void logUnreadable(const DiagLog& log, std::string_view message, const std::vector<UnreadableEntry>& entries) {
    for (const UnreadableEntry& entry : entries) log.error(std::string(message) + entry.displayUUID + ": " + entry.error);
}

}  // namespace

void DisplaySettingsManager::load() {
    const bool hasStoredConfigurations = loadConfigurations();
    loadGlobalConfiguration();
    // Only when nothing at all is stored: stored data that does not read is no first launch.
    if (!hasStoredConfigurations) seedSpacingOffsetsFromSystemSpacing();
    loadKnownDisplays();
    loadSpacingSettings();
}

bool DisplaySettingsManager::loadConfigurations() {
    constexpr std::string_view failure = "Failed to decode per-display configurations: ";
    const auto stored = Defaults::object(Defaults::Key::displayZelBarConfigurations, defaults_);
    // The result tells whether the key exists, not whether it was readable. A value that is not
    // data, or data that does not decode, still gives true, because a false would let the seeding
    // write over it.
    if (!stored) return false;
    const PlistData* data = stored->getIf<PlistData>();
    if (!data) return true;
    try {
        auto decoded = decodeDisplayConfigurations(*data);
        logUnreadable(diagLog_, failure, decoded.unreadable);
        // Counted before the move, which leaves the map's contents unspecified.
        const std::size_t count = decoded.entries.size();
        setConfigurations(std::move(decoded.entries));
        diagLog_.info("Loaded per-display configurations for " + std::to_string(count) + " display(s)");
    } catch (const SettingsDecodingError& error) {
        diagLog_.error(std::string(failure) + error.what());
    }
    return true;
}

void DisplaySettingsManager::loadGlobalConfiguration() {
    const auto data = defaults_.dataValue(Defaults::rawValue(Defaults::Key::globalDisplayConfiguration));
    if (!data) return;
    try {
        setGlobalConfiguration(decodeDisplayConfiguration(*data));
        diagLog_.info("Loaded global display configuration template");
    } catch (const SettingsDecodingError& error) {
        diagLog_.error(std::string("Failed to decode global display configuration: ") + error.what());
    }
}

void DisplaySettingsManager::loadKnownDisplays() {
    const auto data = defaults_.dataValue(Defaults::rawValue(Defaults::Key::knownDisplays));
    if (!data) return;
    constexpr std::string_view failure = "Failed to decode known display cache: ";
    try {
        auto decoded = decodeKnownDisplays(*data);
        logUnreadable(diagLog_, failure, decoded.unreadable);
        // An entry whose name is blank once trimmed is dropped, matching
        // registerConnectedDisplays, which does not record such names. A dropped display that is
        // connected under a usable name is recorded again at registration.
        const auto dropped = std::erase_if(decoded.entries, [](const auto& entry) { return trimmedName(entry.second.name).empty(); });
        const std::size_t kept = decoded.entries.size();
        setKnownDisplays(std::move(decoded.entries));
        std::string message = "Loaded known display cache for " + std::to_string(kept) + " display(s)";
        if (dropped > 0) message += "; dropped " + std::to_string(dropped) + " empty-name entr(ies)";
        diagLog_.info(message);
    } catch (const SettingsDecodingError& error) {
        diagLog_.error(std::string(failure) + error.what());
    }
}

void DisplaySettingsManager::loadSpacingSettings() {
    // The confirmation is on unless a stored value says otherwise.
    bool confirm = true;
    Defaults::readIfPresent(Defaults::Key::confirmSpacingRelaunch, confirm, defaults_);
    confirmSpacingRelaunch_.set(confirm);
    const auto scope = defaults_.stringValue(Defaults::rawValue(Defaults::Key::unconfirmedSpacingProfileScope));
    // Absent or unrecognised text gives no parsed value, and the scope keeps its initial setting.
    if (const auto parsed = scope ? spacingProfileSaveScope(*scope) : std::nullopt) {
        unconfirmedSpacingProfileScope_.set(*parsed);
    }
    const auto mode = defaults_.stringValue(Defaults::rawValue(Defaults::Key::spacingApplyMode));
    // The qualification is needed: inside the class, the member spacingApplyMode() hides the free
    // function that parses the text.
    if (const auto parsed = mode ? vell::spacingApplyMode(*mode) : std::nullopt) spacingApplyMode_.set(*parsed);
}

std::optional<std::int64_t> DisplaySettingsManager::readSystemItemSpacing() const {
    const auto value = systemDefaults_.value(MenuBarItemSpacingManager::kSpacingKey);
    // A spacing stored as anything but an integer counts as absent.
    const std::int64_t* spacing = value ? value->getIf<std::int64_t>() : nullptr;
    if (!spacing) return std::nullopt;
    return *spacing;
}

void DisplaySettingsManager::seedSpacingOffsetsFromSystemSpacing() {
    const auto systemSpacing = readSystemItemSpacing();
    // A missing or default system spacing means an offset of zero, so there is nothing to carry
    // over.
    if (!systemSpacing || *systemSpacing == MenuBarItemSpacingManager::kDefaultSpacing) return;
    // In real numbers: an integer far from 16 would overflow the difference.
    const double offset =
        static_cast<double>(*systemSpacing) - static_cast<double>(MenuBarItemSpacingManager::kDefaultSpacing);
    // With the default of 16, a system spacing of 4 gives -12 and is kept, while 40 gives 24 and
    // is stored as 16.
    const double storedOffset = std::clamp(offset, -16.0, 16.0);
    const DisplayConfigurations current = configurations();
    DisplayConfigurations seeded = current;
    for (const ConnectedDisplay& display : connectedDisplays()) {
        // Displays that already have an entry are left alone; the others get the template with
        // just the offset replaced.
        if (current.contains(display.uuid)) continue;
        DisplayZelBarConfiguration entry = globalConfiguration();
        entry.itemSpacingOffset = storedOffset;
        seeded.emplace(display.uuid, entry);
    }
    // With no display to seed, nothing is written here, so the key is not created and a later
    // launch can still seed.
    if (seeded == current) return;
    setConfigurations(seeded);
    try {
        // Once this key exists, the next load finds stored configurations and does not seed again.
        // If encoding fails, the seeded values still hold for this run.
        defaults_.set(Defaults::rawValue(Defaults::Key::displayZelBarConfigurations), encodeDisplayConfigurations(seeded));
    } catch (const SettingsEncodingError& error) {
        diagLog_.error(std::string("Failed to persist seeded per-display configurations: ") + error.what());
        return;
    }
    diagLog_.info("Seeded itemSpacingOffset=" + doubleDescription(offset) + " from external NSStatusItemSpacing=" +
                  std::to_string(*systemSpacing) + " for " + std::to_string(configurations().size()) + " display(s)");
}

}  // namespace vell
