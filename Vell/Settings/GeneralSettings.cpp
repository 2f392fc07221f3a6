/*
 * Loads the general settings from the defaults store, writes the icon back when it changes, and
 * applies changes announced by the settings URL scheme. The constructor only connects the icon's
 * after-change step; loading and subscribing are separate calls. Both loading and changing the
 * icon keep the last custom icon up to date, so it outlasts a switch to another icon. The
 * constructor and those calls, like the handler for external changes, require the main actor.
 */
#include "Vell/Settings/GeneralSettings.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/URLScheme/SettingsURIHandler.h"
#include "Vell/Vocabulary/ControlItemImageCoding.h"

#include <map>

namespace vell {

namespace {

// Gives nothing both for a value that is not an integer and for an integer that matches no
// location.
std::optional<ZelBarLocation> storedZelBarLocation(const PlistValue& value) {
    const auto raw = asInteger(value);
    return raw ? zelBarLocation(*raw) : std::nullopt;
}

std::optional<RehideStrategy> storedRehideStrategy(const PlistValue& value) {
    const auto raw = asInteger(value);
    return raw ? rehideStrategy(*raw) : std::nullopt;
}

}  // namespace

GeneralSettings::GeneralSettings(NotificationCenter& notificationCenter, UserDefaults& defaults, DiagLog log)
    : diagLog_(std::move(log)), defaults_(defaults), notificationCenter_(notificationCenter) {
    requireMainActor();
    // The hook captures this, so the object must stay at its address while the hook is in place.
    zelIcon.setAfterChange([this](const ControlItemImageSet& previous) { writeIcon(previous); });
}

PlistValue GeneralSettings::encodeIcon(const ControlItemImageSet& set) { return encodeControlItemImageSet(set); }

void GeneralSettings::writeIcon(const ControlItemImageSet&) {
    const ControlItemImageSet icon = zelIcon.get();
    // Remembered before the write, so a custom icon is kept here even if encoding it fails. Any
    // other icon leaves the remembered one alone.
    if (icon.name == ControlItemImageSet::Name::custom) lastCustomZelIcon.set(icon);
    try {
        zelIcon.write();
    } catch (const SettingsEncodingError& error) {
        diagLog_.error("Error encoding " + displayName() + " icon: " + error.what());
    }
}

void GeneralSettings::loadInitialState() {
    requireMainActor();
    for (StoredSetting<bool>* option :
         {&showZelIcon, &customZelIconIsTemplate, &useZelBar, &useZelBarOnlyOnNotchedDisplay, &zelBarLocationOnHotkey,
          &showOnClick, &showOnDoubleClick, &showOnHover, &showOnScroll, &autoRehide, &simpleMode,
          &showSettingDescriptions, &hideDockIconWhenToggling}) {
        option->load();
    }
    rehideInterval.load();
    tempShowInterval.load();
    // The two enum settings are stored as raw integers and need a converter, unlike the booleans
    // and intervals above.
    zelBarLocation.load(storedZelBarLocation);
    rehideStrategy.load(storedRehideStrategy);
    loadIcon();
}

void GeneralSettings::loadIcon() {
    const auto data = defaults_.dataValue(Defaults::rawValue(Defaults::Key::zelIcon));
    // With nothing stored, the icon keeps the value it already has.
    if (!data) return;
    try {
        zelIcon.set(decodeControlItemImageSet(*data));
    } catch (const SettingsDecodingError& error) {
        diagLog_.error("Error decoding " + displayName() + " icon: " + error.what());
    }
    // Also runs after a failed decode, and then looks at the icon that was in place before.
    if (zelIcon.get().name == ControlItemImageSet::Name::custom) lastCustomZelIcon.set(zelIcon.get());
}

void GeneralSettings::subscribeToExternalChanges() {
    requireMainActor();
    SubscriptionSet subscriptions;
    subscriptions.add(SettingsURIHandler::observeExternalChanges(
        notificationCenter_, [this](const ExternalSettingsChange& change) { handleExternalChange(change); }));
    // Assigning a fresh set means a second call replaces the earlier subscription instead of
    // adding another.
    cancellables_ = std::move(subscriptions);
}

void GeneralSettings::handleExternalChange(const ExternalSettingsChange& change) {
    requireMainActor();
    // Maps the announced key to the setting it changes. simpleMode and showSettingDescriptions are
    // loaded above but have no entry, so a change announced for them is logged and goes no
    // further.
    const std::map<std::string_view, StoredSetting<bool>*> booleans = {
        {"showZelIcon", &showZelIcon},
        {"customZelIconIsTemplate", &customZelIconIsTemplate},
        {"useZelBar", &useZelBar},
        {"useZelBarOnlyOnNotchedDisplay", &useZelBarOnlyOnNotchedDisplay},
        {"zelBarLocationOnHotkey", &zelBarLocationOnHotkey},
        {"showOnClick", &showOnClick},
        {"showOnDoubleClick", &showOnDoubleClick},
        {"showOnHover", &showOnHover},
        {"showOnScroll", &showOnScroll},
        {"hideDockIconWhenToggling", &hideDockIconWhenToggling},
        {"autoRehide", &autoRehide},
    };
    const std::map<std::string_view, StoredSetting<double>*> reals = {
        {"rehideInterval", &rehideInterval},
        {"tempShowInterval", &tempShowInterval},
    };
    const std::string received = "GeneralSettings: Received external change for " + change.key + " = ";
    // The three kinds of value are tested independently, and the key must belong to the kind that
    // arrived: "autoRehide" with a real number finds nothing among the reals. Logging comes before
    // the lookup, so unknown keys show up too.
    if (change.boolValue) {
        diagLog_.debug(received + (*change.boolValue ? "true" : "false"));
        if (const auto found = booleans.find(change.key); found != booleans.end()) found->second->set(*change.boolValue);
    }
    if (change.doubleValue) {
        diagLog_.debug(received + doubleDescription(*change.doubleValue));
        if (const auto found = reals.find(change.key); found != reals.end()) found->second->set(*change.doubleValue);
    }
    if (change.rawEnumValue) {
        diagLog_.debug(received + std::to_string(*change.rawEnumValue));
        // Qualified because the member rehideStrategy hides the free function of that name. A
        // number that matches no strategy leaves the setting unchanged.
        const auto strategy = vell::rehideStrategy(*change.rawEnumValue);
        if (change.key == "rehideStrategy" && strategy) rehideStrategy.set(*strategy);
    }
}

}  // namespace vell
