/*
 * Reads the trigger list from the user defaults and writes it back as encoded data under one key.
 * loadTriggers decodes it and passes the result through repairLegacyTargetIdentifiers, which
 * stores a list it had to change; persistTriggers writes the list in memory.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Automation/TriggerLegacyTargets.h"
#include "Vell/Automation/TriggerListCoding.h"
#include "Vell/Automation/TriggerLogCategory.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <string_view>

namespace vell {

namespace {

std::string_view storedTriggersKey() { return Defaults::rawValue(Defaults::Key::menuBarItemTriggers); }

void storeTriggerList(UserDefaults& defaults, const std::string& encoded) {
    defaults.set(storedTriggersKey(), PlistValue(PlistData(encoded.begin(), encoded.end())));
}

}  // namespace

// Nothing stored gives an empty list without a log entry. Data that cannot be decoded as a whole
// also gives an empty list, and nothing is written here. If single entries fail, they are counted
// and dropped and the others are used.
std::vector<MenuBarItemTrigger> MenuBarItemTriggersManager::loadTriggers(UserDefaults& defaults) {
    const auto stored = defaults.dataValue(storedTriggersKey());
    if (!stored) return {};
    const DiagLog diagLog(kMenuBarItemTriggersLogCategory);
    auto decoded = decodeTriggerList(std::string_view(reinterpret_cast<const char*>(stored->data()), stored->size()));
    if (!decoded) {
        diagLog.error("Failed to decode menu bar item triggers; leaving persisted data untouched");
        return {};
    }
    if (decoded->undecodableCount > 0) {
        diagLog.error("Dropped " + std::to_string(decoded->undecodableCount) +
                      " undecodable menu bar item trigger(s); recovered " + std::to_string(decoded->triggers.size()));
    }
    return repairLegacyTargetIdentifiers(std::move(decoded->triggers), defaults);
}

std::vector<MenuBarItemTrigger> MenuBarItemTriggersManager::repairLegacyTargetIdentifiers(
    std::vector<MenuBarItemTrigger> triggers, UserDefaults& defaults) {
    std::vector<MenuBarItemTrigger> repaired = repairingLegacyTargets(triggers);
    // Nothing was repaired, so the defaults are not written on an ordinary load.
    if (repaired == triggers) return triggers;
    try {
        storeTriggerList(defaults, encodedTriggerList(repaired));
        DiagLog(kMenuBarItemTriggersLogCategory).notice("Repaired legacy trigger target identifiers");
    } catch (const SettingsEncodingError&) {
        // Kept in memory; the next change writes the list again.
    }
    return repaired;
}

// Encoding comes before the write, so a list that fails to encode leaves the stored one as it was.
// Whether persistence is on is checked by handleTriggersChange, not here.
void MenuBarItemTriggersManager::persistTriggers() const {
    requireMainActor();
    try {
        storeTriggerList(defaults_, encodedTriggerList(triggers_.get()));
    } catch (const SettingsEncodingError&) {
        diagLog_.error("Failed to encode menu bar item triggers");
    }
}

}  // namespace vell
