#pragma once

#include "Platform/Coding/Json.h"
#include "Vell/Profiles/AdvancedSettingsSnapshot.h"
#include "Vell/Profiles/GeneralSettingsSnapshot.h"

#include <string>

// The settings snapshots inside a profile file, each key named as its field. The general snapshot is written with
// all sixteen keys but an absent last custom icon or temporary-show interval, and read strictly: every other key is
// required, the icons read as the settings read "ZelIcon", and the location must be one of its raw values. The
// advanced snapshot is always written whole and read leniently: a missing or null key takes its default, a present
// one of the wrong type fails. Out-of-range raw values of the advanced snapshot read as they stand. Reads throw
// ProfileDecodingError at `path`; writes SettingsEncodingError.

namespace vell {

nlohmann::json generalSnapshotJSON(const GeneralSettingsSnapshot& snapshot);
GeneralSettingsSnapshot readGeneralSnapshot(const nlohmann::json& value, const std::string& path);

nlohmann::json advancedSnapshotJSON(const AdvancedSettingsSnapshot& snapshot);
AdvancedSettingsSnapshot readAdvancedSnapshot(const nlohmann::json& value, const std::string& path);

}  // namespace vell
