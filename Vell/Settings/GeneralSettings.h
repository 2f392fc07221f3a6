#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Settings/StoredSetting.h"
#include "Vell/Vocabulary/ControlItemImageSet.h"
#include "Vell/Vocabulary/ExternalSettingsChange.h"
#include "Vell/Vocabulary/RehideStrategy.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

#include <optional>

namespace vell {

// The general options: the application's own menu-bar icon and its picture, the Zel-bar switches that came
// before per-display settings and where the bar opens, the gestures that show the hidden section, automatic
// re-hiding, the temporary-show interval, simple mode, setting descriptions and the Dock icon while toggling.
// Each option is a StoredSetting under the write rule, named as the option.
//
// Made with built-in values, reading nothing; the settings' set-up loads the stored values (loadInitialState)
// and then follows the changes the settings URL scheme announces (subscribeToExternalChanges). Main thread only.
class GeneralSettings {
public:
    explicit GeneralSettings(NotificationCenter& notificationCenter, UserDefaults& defaults = Defaults::store(),
                             DiagLog log = DiagLog("GeneralSettings"));
    GeneralSettings(const GeneralSettings&) = delete;
    GeneralSettings& operator=(const GeneralSettings&) = delete;

private:
    const DiagLog diagLog_;
    UserDefaults& defaults_;

public:
    StoredSetting<bool> simpleMode{defaults_, Defaults::Key::simpleMode, false};
    StoredSetting<bool> showSettingDescriptions{defaults_, Defaults::Key::showSettingDescriptions, true};
    StoredSetting<bool> hideDockIconWhenToggling{defaults_, Defaults::Key::hideDockIconWhenToggling};
    StoredSetting<bool> showZelIcon{defaults_, Defaults::Key::showZelIcon};
    // Stored as the JSON of the set; a custom set also becomes lastCustomZelIcon.
    StoredSetting<ControlItemImageSet> zelIcon{defaults_, Defaults::Key::zelIcon, Defaults::defaultZelIconSet(),
                                               encodeIcon};
    // The latest custom set, for the icon picker to return to; never stored, so after a restart it is known only
    // when the stored icon is custom.
    Observable<std::optional<ControlItemImageSet>> lastCustomZelIcon{std::nullopt};
    StoredSetting<bool> customZelIconIsTemplate{defaults_, Defaults::Key::customZelIconIsTemplate};
    StoredSetting<bool> useZelBar{defaults_, Defaults::Key::useZelBar, false};
    StoredSetting<bool> useZelBarOnlyOnNotchedDisplay{defaults_, Defaults::Key::useZelBarOnlyOnNotchedDisplay};
    StoredSetting<ZelBarLocation> zelBarLocation{
        defaults_, Defaults::Key::zelBarLocation, ZelBarLocation::dynamic,
        [](const ZelBarLocation& location) { return PlistValue(static_cast<std::int64_t>(location)); }};
    StoredSetting<bool> zelBarLocationOnHotkey{defaults_, Defaults::Key::zelBarLocationOnHotkey};
    StoredSetting<bool> showOnClick{defaults_, Defaults::Key::showOnClick};
    StoredSetting<bool> showOnDoubleClick{defaults_, Defaults::Key::showOnDoubleClick};
    StoredSetting<bool> showOnHover{defaults_, Defaults::Key::showOnHover};
    StoredSetting<bool> showOnScroll{defaults_, Defaults::Key::showOnScroll};
    StoredSetting<bool> autoRehide{defaults_, Defaults::Key::autoRehide};
    StoredSetting<RehideStrategy> rehideStrategy{
        defaults_, Defaults::Key::rehideStrategy, initialRehideStrategy(),
        [](const RehideStrategy& strategy) { return PlistValue(static_cast<std::int64_t>(strategy)); }};
    StoredSetting<double> rehideInterval{defaults_, Defaults::Key::rehideInterval};  // seconds
    StoredSetting<double> tempShowInterval{defaults_, Defaults::Key::tempShowInterval};  // seconds

    // Set-up.
    // Reads every key in a fixed order, each through its option's setter; the icon last.
    void loadInitialState();
    // Replaces the subscriptions with one to the settings URL scheme's announced changes.
    void subscribeToExternalChanges();
    void handleExternalChange(const ExternalSettingsChange& change);

private:
    static PlistValue encodeIcon(const ControlItemImageSet& set);
    void writeIcon(const ControlItemImageSet& previous);
    void loadIcon();

    NotificationCenter& notificationCenter_;
    SubscriptionSet cancellables_;
};

}  // namespace vell
