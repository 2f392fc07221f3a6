/*
 * Carries the two global hooks between their stored JSON and the observable properties.
 * Construction reads both through the same setters that later edits use, with writing held back
 * until both are in. After that an assignment reaches the property first and the store second.
 */
#include "Vell/Settings/AutomationHookSettings.h"

#include "Platform/Coding/Json.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/SettingsCodingError.h"

namespace vell {

namespace {

std::string_view keyOf(HookPhase phase) {
    return Defaults::rawValue(phase == HookPhase::pre ? Defaults::Key::globalPreProfileHook
                                                      : Defaults::Key::globalPostProfileHook);
}

}  // namespace

AutomationHookSettings::AutomationHookSettings(UserDefaults& defaults) : defaults_(defaults) {
    requireMainActor();
    // suppressPersist_ is still true here. A stored hook that does not parse loads as none, and
    // saving that none would remove its key.
    setGlobalPreHook(loadGlobalHook(HookPhase::pre, defaults_));
    setGlobalPostHook(loadGlobalHook(HookPhase::post, defaults_));
    suppressPersist_ = false;
}

std::optional<HookScript> AutomationHookSettings::loadGlobalHook(HookPhase phase, const UserDefaults& defaults) {
    const auto data = defaults.dataValue(keyOf(phase));
    if (!data) return std::nullopt;
    try {
        return nlohmann::json::parse(data->begin(), data->end()).get<HookScript>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void AutomationHookSettings::saveGlobalHook(const std::optional<HookScript>& hook, HookPhase phase,
                                            UserDefaults& defaults) {
    if (!hook) {
        defaults.remove(keyOf(phase));
        return;
    }
    std::string text;
    try {
        text = nlohmann::json(*hook).dump();
    } catch (const SettingsEncodingError&) {
        // Both failures return before the store is written, so the earlier hook stays stored while
        // the property already holds the new one.
        return;
    } catch (const nlohmann::json::exception&) {
        return;  // a path that is not UTF-8
    }
    defaults.set(keyOf(phase), PlistData(text.begin(), text.end()));
}

void AutomationHookSettings::assign(Observable<std::optional<HookScript>>& property, std::optional<HookScript> hook,
                                    HookPhase phase) {
    property.set(hook);
    if (!suppressPersist_) saveGlobalHook(hook, phase, defaults_);
}

}  // namespace vell
