/*
 * Turns stored values and option lists into labelled picker entries, each tagged with the value a
 * choice hands back. The builders for kinds and applications add an entry for a current value that
 * the list lacks, so the picker has one to show as chosen. The radius builder passes its current
 * value to radiusOptions instead, and the thermal list is fixed.
 */
#include "Vell/UI/Triggers/ConditionMenus.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Triggers/TriggerConditionHelpers.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

std::string_view thermalTitle(ThermalLevel level) {
    switch (level) {
        case ThermalLevel::fair: return "Fair or higher";
        case ThermalLevel::serious: return "Serious or higher";
        case ThermalLevel::critical: return "Critical";
    }
    // Reached only by a value outside the three cases, which gets an empty label.
    return {};
}

}  // namespace

std::vector<ZelPickerOption<TriggerConditionKind>> conditionKindEntries(TriggerConditionKind current,
                                                                        const std::vector<TriggerConditionKind>& kinds) {
    std::vector<TriggerConditionKind> offered = kinds;
    // With A and B offered and C current, the menu lists A, B, C; with B current it stays A, B.
    if (std::find(offered.begin(), offered.end(), current) == offered.end()) offered.push_back(current);
    std::vector<ZelPickerOption<TriggerConditionKind>> entries;
    for (const TriggerConditionKind kind : offered) entries.push_back({std::string(title(kind)), {}, kind});
    return entries;
}

std::vector<ZelPickerOption<std::string>> applicationEntries(const std::string& bundleID,
                                                             const std::vector<TriggerAppOption>& appOptions) {
    std::vector<ZelPickerOption<std::string>> entries;
    const bool isRunning = std::any_of(appOptions.begin(), appOptions.end(),
                                       [&](const TriggerAppOption& app) { return app.bundleID == bundleID; });
    // A running application needs no entry here, since the loop below lists it by name. The empty
    // identifier is tested first, so it is never labelled as not running.
    if (bundleID.empty()) {
        entries.push_back({localized("Choose an app…"), {}, {}});
    } else if (!isRunning) {
        entries.push_back({formatLocalized(localized("%@ (not running)"), bundleID), {}, bundleID});
    }
    for (const TriggerAppOption& app : appOptions) entries.push_back({app.name, {}, app.bundleID});
    return entries;
}

std::vector<ZelPickerOption<double>> radiusEntries(double current) {
    std::vector<ZelPickerOption<double>> entries;
    for (const double radius : radiusOptions(current)) {
        // Only the label is cut to whole metres: 150.9 reads "150 m" but keeps the tag 150.9, so
        // choosing it loses nothing. The cast supplies the 64-bit integer that %lld expects.
        entries.push_back({formatLocalized(localized("%lld m"), static_cast<std::int64_t>(std::trunc(radius))), {}, radius});
    }
    return entries;
}

std::vector<ZelPickerOption<ThermalLevel>> thermalEntries() {
    std::vector<ZelPickerOption<ThermalLevel>> entries;
    for (const ThermalLevel level : kAllThermalLevels) entries.push_back({std::string(thermalTitle(level)), {}, level});
    return entries;
}

}  // namespace vell
