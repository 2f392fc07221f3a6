// The settings file of an earlier version as bytes, as the one-time migration finds it at a launch: whatever it
// holds, the migration ends without failing; the settings it reads ("UseZelBar", "UseZelBarOnlyOnNotchedDisplay",
// "ZelBarLocation") are left as they were; once it has run, "hasMigratedPerDisplayZelBar" is set and, when the
// Zel bar was on, every connected display has a record that reads back at a location of the five; and a second
// run changes nothing.
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Screens/Screens.h"
#include "Vell/App/MigrationManager.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMac.h"

#include <fstream>

using namespace vell;

namespace {

constexpr char kDomain[] = "com.example.fuzz.migration";

std::optional<PlistValue> legacyValue(const UserDefaults& defaults, Defaults::Key key) {
    return defaults.value(Defaults::rawValue(key));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearPreferences();
    std::filesystem::create_directories(fuzz::fuzzPreferences());
    std::ofstream(fuzz::fuzzPreferences() / (std::string(kDomain) + ".plist"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    UserDefaults defaults(kDomain);
    fuzz::FuzzMac mac;
    const Defaults::Key legacyKeys[] = {Defaults::Key::useZelBar, Defaults::Key::useZelBarOnlyOnNotchedDisplay,
                                        Defaults::Key::zelBarLocation};
    std::vector<std::optional<PlistValue>> before;
    for (const Defaults::Key key : legacyKeys) before.push_back(legacyValue(defaults, key));
    const bool migratedBefore = Defaults::isOn(Defaults::Key::hasMigratedPerDisplayZelBar, defaults);
    const PlistDictionary storedBefore = defaults.dictionaryRepresentation();

    MigrationManager(mac.platform.screens(), mac.bridging, defaults).migrateAll();
    for (std::size_t index = 0; index < std::size(legacyKeys); ++index) {
        fuzz::require(legacyValue(defaults, legacyKeys[index]) == before[index], "the legacy settings stay");
    }
    if (migratedBefore) {
        fuzz::require(defaults.dictionaryRepresentation() == storedBefore, "a migrated file is left alone");
        return 0;
    }
    fuzz::require(Defaults::isOn(Defaults::Key::hasMigratedPerDisplayZelBar, defaults), "marked as migrated");
    if (Defaults::isOn(Defaults::Key::useZelBar, defaults)) {
        const auto stored = defaults.dataValue(Defaults::rawValue(Defaults::Key::displayZelBarConfigurations));
        fuzz::require(stored.has_value(), "the records are stored");
        const auto records = decodeDisplayConfigurations(*stored);
        fuzz::require(records.entries.size() == mac.platform.screens().screens().size() && records.unreadable.empty(),
                      "one record per display, each readable");
    }
    const PlistDictionary migrated = defaults.dictionaryRepresentation();
    MigrationManager(mac.platform.screens(), mac.bridging, defaults).migrateAll();
    fuzz::require(defaults.dictionaryRepresentation() == migrated, "a second run changes nothing");
    return 0;
}
