#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"

#include <functional>
#include <optional>
#include <string>

namespace vell {

class Screens;

// Brings the settings that earlier versions stored up to date, at launch, before launching goes on: the one
// global Zel-bar switch, its notched-displays-only switch and its location ("UseZelBar",
// "UseZelBarOnlyOnNotchedDisplay", "ZelBarLocation", left in place) become one record per connected display
// under "DisplayZelBarConfigurations". Runs once per installation: "hasMigratedPerDisplayZelBar" is set when it
// has run to its end and read first on every launch; a failure leaves it unset, so the next launch tries again.
// Made for one run on the main thread; logs under "Migration".
class MigrationManager {
public:
    // Encodes the record map as the JSON stored under "DisplayZelBarConfigurations"; throws when it cannot.
    using Encoder = std::function<PlistData(const DisplayConfigurations&)>;

    // Its text: "Error migrating per-display Vell Bar configuration: " and the underlying error's text.
    struct MigrationError {
        std::string underlyingError;
        std::string description() const;
    };
    // None on success.
    using MigrationResult = std::optional<MigrationError>;

    MigrationManager(Screens& screens, Bridging bridging, UserDefaults& defaults, Encoder encoder = {},
                     DiagLog log = DiagLog("Migration"));

    // Every migration, its failure logged at ERROR. Never throws.
    void migrateAll();
    MigrationResult migratePerDisplayZelBar();

private:
    Screens& screens_;
    const Bridging bridging_;
    UserDefaults& defaults_;
    const Encoder encoder_;
    const DiagLog diagLog_;
};

}  // namespace vell
