/*
 * Holds the display settings in observable fields, where a setter stores the value, stops if
 * nothing changed, and otherwise writes the field to the defaults store. A changed configuration
 * map also goes on to the spacing reaction unless that is suspended. Lookups turn a display ID
 * into UUID text through the bridging and fall back to the global template. Edits of the map work
 * on a copy and hand it back through setConfigurations in one call, so a change to several
 * displays is stored and written once.
 */
#include "Vell/Settings/DisplaySettingsManager.h"

#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"

#include <algorithm>

namespace vell {

namespace {

// Stores `value`, telling observers only of a change; answers whether it changed.
template <class T>
bool assign(Observable<T>& field, T value) {
    // Compared before the set, which replaces the old value and moves the new one away.
    const bool changed = !(field.get() == value);
    field.set(std::move(value));
    return changed;
}

// Names compare byte by byte, so "Zeta" comes before "alpha". The sort is stable: two monitors of
// the same name keep the order in which they were collected.
void sortByName(std::vector<DisplaySettingsManager::DisplayInfo>& displays) {
    std::stable_sort(displays.begin(), displays.end(),
                     [](const auto& left, const auto& right) { return left.name < right.name; });
}

}  // namespace

DisplaySettingsManager::DisplaySettingsManager(Screens& screens, Bridging bridging, Workspace& workspace,
                                               NotificationCenter& notificationCenter, UserDefaults& defaults,
                                               UserDefaults& systemDefaults, DiagLog log)
    : screens_(screens),
      bridging_(std::move(bridging)),
      workspace_(workspace),
      notificationCenter_(notificationCenter),
      defaults_(defaults),
      systemDefaults_(systemDefaults),
      diagLog_(std::move(log)) {
    // Runs after every member has its initial value; targets_ is still empty at this point.
    load();
}

DisplaySettingsManager::~DisplaySettingsManager() { screenParametersTask_.cancel(); }

std::string DisplaySettingsManager::trimmedName(const std::string& name) {
    // For "  Studio \t" the first kept index is 2 and the last is 7, giving a length of 6. A blank
    // name has no such index and must return early, since substr throws when its start lies past
    // the end.
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

void DisplaySettingsManager::setConfigurations(DisplayConfigurations configurations) {
    if (!assign(configurations_, std::move(configurations))) return;
    // Encodes from the field because the parameter has been moved from by now.
    writeJSON(
        Defaults::Key::displayZelBarConfigurations,
        [&] { return encodeDisplayConfigurations(configurations_.get()); }, "Failed to encode per-display configurations: ");
    // Reached even when encoding failed, since writeJSON logs that and returns. Suspension skips
    // only this step, not the storing or the writing.
    if (!isSpacingReactionSuspended) applyActiveDisplaySpacing("configurationsChanged");
}

void DisplaySettingsManager::setGlobalConfiguration(const DisplayZelBarConfiguration& configuration) {
    if (!assign(globalConfiguration_, configuration)) return;
    // The field took a copy, so the parameter is still whole and can be encoded directly.
    writeJSON(
        Defaults::Key::globalDisplayConfiguration, [&] { return encodeDisplayConfiguration(configuration); },
        "Failed to encode global display configuration: ");
}

void DisplaySettingsManager::setKnownDisplays(KnownDisplays displays) {
    if (!assign(knownDisplays_, std::move(displays))) return;
    writeJSON(
        Defaults::Key::knownDisplays, [&] { return encodeKnownDisplays(knownDisplays_.get()); },
        "Failed to encode known display cache: ");
}

void DisplaySettingsManager::setConfirmSpacingRelaunch(bool confirm) {
    if (!assign(confirmSpacingRelaunch_, confirm)) return;
    defaults_.set(Defaults::rawValue(Defaults::Key::confirmSpacingRelaunch), confirm);
}

void DisplaySettingsManager::setUnconfirmedSpacingProfileScope(SpacingProfileSaveScope scope) {
    if (!assign(unconfirmedSpacingProfileScope_, scope)) return;
    defaults_.set(Defaults::rawValue(Defaults::Key::unconfirmedSpacingProfileScope), std::string(rawValue(scope)));
}

void DisplaySettingsManager::setSpacingApplyMode(SpacingApplyMode mode) {
    if (!assign(spacingApplyMode_, mode)) return;
    defaults_.set(Defaults::rawValue(Defaults::Key::spacingApplyMode), std::string(rawValue(mode)));
    // Before the start there is no spacing manager to tell; start hands it the mode then.
    if (targets_) targets_->spacing.spacingApplyMode = mode;
}

void DisplaySettingsManager::writeJSON(Defaults::Key key, const std::function<PlistData()>& encode,
                                       std::string_view failureMessage) {
    PlistData data;
    try {
        data = encode();
    } catch (const SettingsEncodingError& error) {
        diagLog_.error(std::string(failureMessage) + error.what());
        // The key keeps its previous stored value, while the field already holds the new one.
        return;
    }
    defaults_.set(Defaults::rawValue(key), std::move(data));
}

DisplayZelBarConfiguration DisplaySettingsManager::configuration(DisplayID display) const {
    const auto uuid = displayUUID(display);
    return uuid ? configuration(*uuid) : globalConfiguration();
}

DisplayZelBarConfiguration DisplaySettingsManager::configuration(const std::string& displayUUID) const {
    // The fallback is all or nothing: a display with an entry takes none of its fields from the
    // template, so later template changes do not reach it.
    return storedConfiguration(displayUUID).value_or(globalConfiguration());
}

std::optional<DisplayZelBarConfiguration> DisplaySettingsManager::storedConfiguration(
    const std::string& displayUUID) const {
    // The getter returns a copy, so find and end must both work on this one local map; iterators
    // from two calls could not be compared.
    const DisplayConfigurations all = configurations();
    const auto found = all.find(displayUUID);
    if (found == all.end()) return std::nullopt;
    return found->second;
}

bool DisplaySettingsManager::anyDisplayUsesZelBar() const {
    return std::ranges::any_of(configurations(), [](const auto& entry) { return entry.second.useZelBar; });
}

bool DisplaySettingsManager::anyDisplayAlwaysShowsHiddenItems() const {
    return std::ranges::any_of(configurations(), [](const auto& entry) { return entry.second.alwaysShowHiddenItems; });
}

std::vector<DisplaySettingsManager::DisplayInfo> DisplaySettingsManager::currentDisplays() const {
    std::vector<DisplayInfo> connected;
    for (const auto& [screen, uuid] : connectedDisplays()) {
        std::string name = trimmedName(screen.localizedName);
        if (name.empty()) continue;
        // A screen that reports an area to the left of the camera housing counts as notched.
        connected.push_back({uuid, screen.displayID, std::move(name), screen.auxiliaryTopLeftArea.has_value(), true});
    }
    std::vector<DisplayInfo> known;
    for (const auto& [uuid, display] : knownDisplays()) {
        // A cached display that already has a connected row is skipped, so the live name and ID
        // win and its UUID is listed once.
        const bool isConnected = std::ranges::any_of(connected, [&](const DisplayInfo& row) { return row.id == uuid; });
        if (isConnected || trimmedName(display.name).empty()) continue;
        known.push_back({uuid, std::nullopt, display.name, display.hasNotch, false});
    }
    // Sorted apart and then joined: connected "Studio" and "Built-in" with known "Acer" give
    // Built-in, Studio, Acer.
    sortByName(connected);
    sortByName(known);
    connected.insert(connected.end(), known.begin(), known.end());
    return connected;
}

std::vector<std::string> DisplaySettingsManager::applyGlobalConfigurationToAllDisplays() {
    std::vector<std::string> uuids;
    for (const DisplayInfo& display : currentDisplays()) uuids.push_back(display.id);
    if (uuids.empty()) return uuids;
    DisplayConfigurations updated = configurations();
    // Replaces whole entries, spacing offset included, also for listed displays that are not
    // connected. Entries of unlisted displays stay as they are.
    for (const std::string& uuid : uuids) updated[uuid] = globalConfiguration();
    setConfigurations(std::move(updated));
    return uuids;
}

void DisplaySettingsManager::forgetDisplay(const std::string& uuid) {
    KnownDisplays known = knownDisplays();
    DisplayConfigurations stored = configurations();
    // Each setter is called only if its map held the UUID. A connected display stays in the list
    // afterwards, because currentDisplays reads the screens, and it uses the template again.
    if (known.erase(uuid) > 0) setKnownDisplays(std::move(known));
    if (stored.erase(uuid) > 0) setConfigurations(std::move(stored));
}

void DisplaySettingsManager::setItemSpacingOffsetForActiveDisplay(std::int64_t offset) {
    const auto uuid = activeDisplayUUID();
    if (!uuid) return;
    DisplayConfigurations updated = configurations();
    // Starts from the resolved configuration, so a display that followed the template gets an
    // entry of its own with the template's other values.
    DisplayZelBarConfiguration entry = configuration(*uuid);
    // An offset of 40 is stored as 16, and -20 as -16.
    entry.itemSpacingOffset = static_cast<double>(std::clamp<std::int64_t>(offset, -16, 16));
    updated[*uuid] = entry;
    isSpacingReactionSuspended = true;
    setConfigurations(std::move(updated));
    isSpacingReactionSuspended = false;
}

std::vector<DisplaySettingsManager::ConnectedDisplay> DisplaySettingsManager::connectedDisplays() const {
    std::vector<ConnectedDisplay> displays;
    for (Screen& screen : screens_.screens()) {
        // The ID is read before the screen is moved into the row. Screens without a UUID are left
        // out, as settings are keyed by it.
        if (auto uuid = displayUUID(screen.displayID)) displays.push_back({std::move(screen), std::move(*uuid)});
    }
    return displays;
}

std::optional<std::string> DisplaySettingsManager::displayUUID(DisplayID display) const {
    const auto uuid = bridging_.getDisplayUUID(display);
    if (!uuid) return std::nullopt;
    return uuid->string();
}

std::optional<std::string> DisplaySettingsManager::activeDisplayUUID() const {
    // Asked anew on each call, because the active menu bar can move to another display.
    return displayUUID(bridging_.getActiveMenuBarDisplayID());
}

}  // namespace vell
