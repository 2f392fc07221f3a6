/*
 * Copies the general settings between the live models and the plain values a profile stores. The
 * capture reads each setting once and turns the two enumerations into integers; applying goes the
 * other way and turns the integers back through lookups that may find nothing. Applying writes
 * setting by setting, so between two calls the live models hold a mix of old and new values.
 */
#include "Vell/Profiles/GeneralSettingsSnapshot.h"

#include "Vell/Settings/GeneralSettings.h"

namespace vell {

GeneralSettingsSnapshot GeneralSettingsSnapshot::of(const GeneralSettings& settings) {
    // Designated members must stay in the order the struct declares them. A field added to the
    // struct but left out here would compile and quietly carry its default instead of the live
    // value.
    return {
        .showZelIcon = settings.showZelIcon.get(),
        .zelIcon = settings.zelIcon.get(),
        .lastCustomZelIcon = settings.lastCustomZelIcon.get(),
        .customZelIconIsTemplate = settings.customZelIconIsTemplate.get(),
        .useZelBar = settings.useZelBar.get(),
        .useZelBarOnlyOnNotchedDisplay = settings.useZelBarOnlyOnNotchedDisplay.get(),
        .zelBarLocation = static_cast<std::int64_t>(settings.zelBarLocation.get()),
        .zelBarLocationOnHotkey = settings.zelBarLocationOnHotkey.get(),
        .showOnClick = settings.showOnClick.get(),
        .showOnDoubleClick = settings.showOnDoubleClick.get(),
        .showOnHover = settings.showOnHover.get(),
        .showOnScroll = settings.showOnScroll.get(),
        .autoRehide = settings.autoRehide.get(),
        .rehideStrategyRawValue = static_cast<std::int64_t>(settings.rehideStrategy.get()),
        .rehideInterval = settings.rehideInterval.get(),
        .tempShowInterval = settings.tempShowInterval.get(),
    };
}

void applySnapshot(GeneralSettings& settings, const GeneralSettingsSnapshot& snapshot) {
    settings.showZelIcon.set(snapshot.showZelIcon);
    settings.customZelIconIsTemplate.set(snapshot.customZelIconIsTemplate);
    settings.zelIcon.set(snapshot.zelIcon);
    // Coming after zelIcon, this write has the last word on the last custom icon.
    settings.lastCustomZelIcon.set(snapshot.lastCustomZelIcon);
    settings.useZelBar.set(snapshot.useZelBar);
    settings.useZelBarOnlyOnNotchedDisplay.set(snapshot.useZelBarOnlyOnNotchedDisplay);
    // The read of a snapshot admits only raw values of a location.
    if (const auto location = zelBarLocation(snapshot.zelBarLocation)) settings.zelBarLocation.set(*location);
    settings.zelBarLocationOnHotkey.set(snapshot.zelBarLocationOnHotkey);
    settings.showOnClick.set(snapshot.showOnClick);
    settings.showOnDoubleClick.set(snapshot.showOnDoubleClick);
    settings.showOnHover.set(snapshot.showOnHover);
    settings.showOnScroll.set(snapshot.showOnScroll);
    settings.autoRehide.set(snapshot.autoRehide);
    // The lookup is null for an integer that names no strategy, so the stored number is never cast
    // straight to the enumeration.
    if (const auto strategy = rehideStrategy(snapshot.rehideStrategyRawValue)) settings.rehideStrategy.set(*strategy);
    settings.rehideInterval.set(snapshot.rehideInterval);
    if (snapshot.tempShowInterval) settings.tempShowInterval.set(*snapshot.tempShowInterval);
}

}  // namespace vell
