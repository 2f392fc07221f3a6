/*
 * Turns the old global bar settings into per-display records, once, and notes in the defaults that
 * it is done. The old values are read first, then the records are built from the connected
 * screens, encoded and stored, and the flag is written last. A failed encoding comes back as a
 * value, which the outer call logs so that launching can go on.
 */
#include "Vell/App/MigrationManager.h"

#include "Vell/Foundation/Defaults.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"

#include <exception>

namespace vell {

namespace {

// A raw value outside the five locations, negative ones included, is the dynamic location.
ZelBarLocation legacyLocation(const UserDefaults& defaults) {
    // A missing value counts as 0 and passes through the same range check as a stored one.
    const auto raw = defaults.integerValue(Defaults::rawValue(Defaults::Key::zelBarLocation)).value_or(0);
    if (raw < static_cast<int>(ZelBarLocation::dynamic) || raw > static_cast<int>(ZelBarLocation::rightAligned)) {
        return ZelBarLocation::dynamic;
    }
    return static_cast<ZelBarLocation>(raw);
}

}  // namespace

std::string MigrationManager::MigrationError::description() const {
    return "Error migrating per-display Vell Bar configuration: " + underlyingError;
}

// An empty encoder is replaced by the standard one, so a caller passes its own only to change or
// fail the encoding. The screens and defaults are held by reference and must outlive this object.
MigrationManager::MigrationManager(Screens& screens, Bridging bridging, UserDefaults& defaults, Encoder encoder,
                                   DiagLog log)
    : screens_(screens),
      bridging_(std::move(bridging)),
      defaults_(defaults),
      encoder_(encoder ? std::move(encoder) : Encoder(encodeDisplayConfigurations)),
      diagLog_(std::move(log)) {}

void MigrationManager::migrateAll() {
    // The result holds the error, so a value here means failure and an empty one success.
    if (const MigrationResult failure = migratePerDisplayZelBar()) {
        diagLog_.error("Migration failed with error " + failure->description());
    }
}

MigrationManager::MigrationResult MigrationManager::migratePerDisplayZelBar() {
    if (Defaults::isOn(Defaults::Key::hasMigratedPerDisplayZelBar, defaults_)) return std::nullopt;
    const bool useZelBar = Defaults::isOn(Defaults::Key::useZelBar, defaults_);
    const bool onlyOnNotchedDisplays = Defaults::isOn(Defaults::Key::useZelBarOnlyOnNotchedDisplay, defaults_);
    const ZelBarLocation location = legacyLocation(defaults_);
    const auto markMigrated = [this] {
        defaults_.set(Defaults::rawValue(Defaults::Key::hasMigratedPerDisplayZelBar), PlistValue(true));
    };
    if (!useZelBar) {
        // A disabled bar also counts as migrated, so switching it on later does not bring the old
        // global settings back through this path.
        markMigrated();
        diagLog_.info("Per-display Vell Bar migration: Vell Bar was disabled, nothing to migrate");
        return std::nullopt;
    }
    const DisplayConfigurations configurations =
        migratedConfigurations(screens_, bridging_, onlyOnNotchedDisplays, location);
    PlistData encoded;
    try {
        encoded = encoder_(configurations);
    } catch (const std::exception& error) {
        // Nothing has been written by this point, neither records nor flag, so the next launch
        // starts from the same old settings.
        return MigrationError{error.what()};
    }
    // The records go in before the flag: if the process ended between the two, the next launch
    // would migrate again instead of skipping displays that have no records.
    defaults_.set(Defaults::rawValue(Defaults::Key::displayZelBarConfigurations), PlistValue(std::move(encoded)));
    markMigrated();
    diagLog_.info("Per-display Vell Bar migration: migrated " + std::to_string(configurations.size()) + " display(s)");
    return std::nullopt;
}

}  // namespace vell
