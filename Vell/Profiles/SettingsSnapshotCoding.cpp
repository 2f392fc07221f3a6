/*
 * Converts the general and the advanced settings snapshot to JSON and back. The readers hand
 * SnapshotFields a key and the field it fills; the field's type picks the overload and with it the
 * type check. The lenient flag decides what a missing key does: the general reader fails, while
 * the advanced one keeps the value the snapshot was constructed with. Icons and optional values go
 * straight through the ProfileObjectReader instead. A new field needs a line in both the writer
 * and the reader of its snapshot.
 */
#include "Vell/Profiles/SettingsSnapshotCoding.h"

#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Profiles/Records/ProfileJSONValues.h"
#include "Vell/Vocabulary/ControlItemImageCoding.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

namespace vell {

namespace {

// The icon set has an encoder of its own that yields JSON as bytes. Parsing them again lets the
// set nest in the snapshot as a JSON value and not as a string holding JSON.
nlohmann::json iconSetJSON(const ControlItemImageSet& set) {
    const PlistData data = encodeControlItemImageSet(set);
    return nlohmann::json::parse(data.begin(), data.end());
}

ControlItemImageSet readIconSet(const nlohmann::json& value, const std::string& path) {
    // The way back: the decoder takes bytes, so the nested value is written out as text first.
    const std::string text = value.dump();
    try {
        return decodeControlItemImageSet(PlistData(text.begin(), text.end()));
    } catch (const SettingsDecodingError& error) {
        // Turns the icon decoder's error into a ProfileDecodingError that carries the key path, so
        // a bad icon fails like any other bad value. The call does not return, hence no return
        // statement after it.
        failProfileRead(path, error.what());
    }
}

// Reads the named fields of one snapshot object, leaving a field as it was for an absent key when `lenient`.
class SnapshotFields {
public:
    // The reader's constructor refuses a value that is not an object, so leniency covers missing
    // keys but not a snapshot of the wrong kind. The JSON passed in must outlive this object.
    SnapshotFields(const nlohmann::json& value, const std::string& path, bool lenient)
        : reader_(value, path), lenient_(lenient) {}

    // A non-const reference binds without conversion, so a field whose type has no overload here
    // does not compile. The assignment comes after the check, which leaves the field untouched
    // when the read fails.
    void read(const char* key, bool& field) const {
        if (const nlohmann::json* value = lookUp(key)) field = readProfileBoolean(*value, reader_.pathOf(key));
    }
    void read(const char* key, double& field) const {
        if (const nlohmann::json* value = lookUp(key)) field = readProfileNumber(*value, reader_.pathOf(key));
    }
    // Stricter than the overload for double: 2.0 fails here, while a double field takes both 2 and
    // 2.0.
    void read(const char* key, std::int64_t& field) const {
        if (const nlohmann::json* value = lookUp(key)) field = readProfileInteger(*value, reader_.pathOf(key));
    }
    // A present list replaces the field whole, and an empty one empties it; nothing is merged with
    // the defaults.
    void read(const char* key, std::vector<std::string>& field) const {
        if (const nlohmann::json* value = lookUp(key)) field = readProfileTextList(*value, reader_.pathOf(key));
    }
    const ProfileObjectReader& reader() const { return reader_; }

private:
    // Null comes back only in lenient mode, since `required` throws for a missing key. The test in
    // each `read` therefore skips nothing when reading strictly.
    const nlohmann::json* lookUp(const char* key) const {
        return lenient_ ? reader_.present(key) : &reader_.required(key);
    }

    const ProfileObjectReader reader_;
    const bool lenient_;
};

}  // namespace

nlohmann::json generalSnapshotJSON(const GeneralSettingsSnapshot& snapshot) {
    // The library makes an object of a braced list only when each element is a pair that starts
    // with text; one element of another shape would turn the whole list into an array.
    nlohmann::json object{
        {"showZelIcon", snapshot.showZelIcon},
        {"zelIcon", iconSetJSON(snapshot.zelIcon)},
        {"customZelIconIsTemplate", snapshot.customZelIconIsTemplate},
        {"useZelBar", snapshot.useZelBar},
        {"useZelBarOnlyOnNotchedDisplay", snapshot.useZelBarOnlyOnNotchedDisplay},
        {"zelBarLocation", snapshot.zelBarLocation},
        {"zelBarLocationOnHotkey", snapshot.zelBarLocationOnHotkey},
        {"showOnClick", snapshot.showOnClick},
        {"showOnDoubleClick", snapshot.showOnDoubleClick},
        {"showOnHover", snapshot.showOnHover},
        {"showOnScroll", snapshot.showOnScroll},
        {"autoRehide", snapshot.autoRehide},
        {"rehideStrategyRawValue", snapshot.rehideStrategyRawValue},
        {"rehideInterval", profileNumberJSON(snapshot.rehideInterval)},
    };
    // The two optional values are added afterwards so that an absent one leaves no key at all, not
    // a null.
    if (snapshot.lastCustomZelIcon) object["lastCustomZelIcon"] = iconSetJSON(*snapshot.lastCustomZelIcon);
    if (snapshot.tempShowInterval) object["tempShowInterval"] = profileNumberJSON(*snapshot.tempShowInterval);
    return object;
}

GeneralSettingsSnapshot readGeneralSnapshot(const nlohmann::json& value, const std::string& path) {
    // Strict: a missing or null key fails, so the snapshot's initial values do not stand in for
    // required fields.
    const SnapshotFields fields(value, path, false);
    const ProfileObjectReader& reader = fields.reader();
    GeneralSettingsSnapshot snapshot;
    fields.read("showZelIcon", snapshot.showZelIcon);
    snapshot.zelIcon = readIconSet(reader.required("zelIcon"), reader.pathOf("zelIcon"));
    // Looked up with `present`, as this key may be missing even in a strict read. An icon that is
    // there but does not decode still fails.
    if (const nlohmann::json* icon = reader.present("lastCustomZelIcon")) {
        snapshot.lastCustomZelIcon = readIconSet(*icon, reader.pathOf("lastCustomZelIcon"));
    }
    fields.read("customZelIconIsTemplate", snapshot.customZelIconIsTemplate);
    fields.read("useZelBar", snapshot.useZelBar);
    fields.read("useZelBarOnlyOnNotchedDisplay", snapshot.useZelBarOnlyOnNotchedDisplay);
    fields.read("zelBarLocation", snapshot.zelBarLocation);
    // The read above accepts any 64-bit integer, so the value is looked up here to refuse one that
    // names no location. The field keeps the raw number; the lookup only tests it.
    if (!zelBarLocation(static_cast<long long>(snapshot.zelBarLocation))) {
        failProfileRead(reader.pathOf("zelBarLocation"), "data corrupted: no location has this raw value");
    }
    fields.read("zelBarLocationOnHotkey", snapshot.zelBarLocationOnHotkey);
    fields.read("showOnClick", snapshot.showOnClick);
    fields.read("showOnDoubleClick", snapshot.showOnDoubleClick);
    fields.read("showOnHover", snapshot.showOnHover);
    fields.read("showOnScroll", snapshot.showOnScroll);
    fields.read("autoRehide", snapshot.autoRehide);
    fields.read("rehideStrategyRawValue", snapshot.rehideStrategyRawValue);
    fields.read("rehideInterval", snapshot.rehideInterval);
    // A missing or null interval leaves the optional empty, which generalSnapshotJSON writes as no
    // key again.
    if (const nlohmann::json* interval = reader.present("tempShowInterval")) {
        snapshot.tempShowInterval = readProfileNumber(*interval, reader.pathOf("tempShowInterval"));
    }
    return snapshot;
}

nlohmann::json advancedSnapshotJSON(const AdvancedSettingsSnapshot& snapshot) {
    // Keys are written even when they hold their defaults, so changing a default later does not
    // alter what an already written snapshot means.
    return {
        {"enableAlwaysHiddenSection", snapshot.enableAlwaysHiddenSection},
        {"showAllSectionsOnUserDrag", snapshot.showAllSectionsOnUserDrag},
        {"sectionDividerStyle", snapshot.sectionDividerStyle},
        {"hideApplicationMenus", snapshot.hideApplicationMenus},
        {"enableSecondaryContextMenu", snapshot.enableSecondaryContextMenu},
        {"enableSecondaryContextMenuQuit", snapshot.enableSecondaryContextMenuQuit},
        {"showOnHoverDelay", profileNumberJSON(snapshot.showOnHoverDelay)},
        {"tooltipDelay", profileNumberJSON(snapshot.tooltipDelay)},
        {"showMenuBarTooltips", snapshot.showMenuBarTooltips},
        {"iconRefreshInterval", profileNumberJSON(snapshot.iconRefreshInterval)},
        {"useDoubleClickToShowAlwaysHiddenSection", snapshot.useDoubleClickToShowAlwaysHiddenSection},
        {"useOptionClickToShowAlwaysHiddenSection", snapshot.useOptionClickToShowAlwaysHiddenSection},
        {"enableMenuBarItemOverflow", snapshot.enableMenuBarItemOverflow},
        {"useVellBarOnNotchOverflow", snapshot.useVellBarOnNotchOverflow},
        {"searchSectionOrder", snapshot.searchSectionOrder},
        {"searchIncludeVisible", snapshot.searchIncludeVisible},
        {"searchIncludeHidden", snapshot.searchIncludeHidden},
        {"searchIncludeAlwaysHidden", snapshot.searchIncludeAlwaysHidden},
        {"moveCursorToRevealedItem", snapshot.moveCursorToRevealedItem},
    };
}

AdvancedSettingsSnapshot readAdvancedSnapshot(const nlohmann::json& value, const std::string& path) {
    // Lenient: without "tooltipDelay" the field keeps its default, but "tooltipDelay": "1" fails,
    // because text is not a number.
    const SnapshotFields fields(value, path, true);
    // Has to be constructed before the reads, as its initial values are the defaults for missing
    // keys.
    AdvancedSettingsSnapshot snapshot;
    fields.read("enableAlwaysHiddenSection", snapshot.enableAlwaysHiddenSection);
    fields.read("showAllSectionsOnUserDrag", snapshot.showAllSectionsOnUserDrag);
    fields.read("sectionDividerStyle", snapshot.sectionDividerStyle);
    fields.read("hideApplicationMenus", snapshot.hideApplicationMenus);
    fields.read("enableSecondaryContextMenu", snapshot.enableSecondaryContextMenu);
    fields.read("enableSecondaryContextMenuQuit", snapshot.enableSecondaryContextMenuQuit);
    fields.read("showOnHoverDelay", snapshot.showOnHoverDelay);
    fields.read("tooltipDelay", snapshot.tooltipDelay);
    fields.read("showMenuBarTooltips", snapshot.showMenuBarTooltips);
    fields.read("iconRefreshInterval", snapshot.iconRefreshInterval);
    fields.read("useDoubleClickToShowAlwaysHiddenSection", snapshot.useDoubleClickToShowAlwaysHiddenSection);
    fields.read("useOptionClickToShowAlwaysHiddenSection", snapshot.useOptionClickToShowAlwaysHiddenSection);
    fields.read("enableMenuBarItemOverflow", snapshot.enableMenuBarItemOverflow);
    fields.read("useVellBarOnNotchOverflow", snapshot.useVellBarOnNotchOverflow);
    fields.read("searchSectionOrder", snapshot.searchSectionOrder);
    fields.read("searchIncludeVisible", snapshot.searchIncludeVisible);
    fields.read("searchIncludeHidden", snapshot.searchIncludeHidden);
    fields.read("searchIncludeAlwaysHidden", snapshot.searchIncludeAlwaysHidden);
    fields.read("moveCursorToRevealedItem", snapshot.moveCursorToRevealedItem);
    return snapshot;
}

}  // namespace vell
