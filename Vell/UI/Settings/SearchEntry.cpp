/*
 * Builds the list of settings, panes and actions that the settings search can offer, and decides
 * which of them sit behind a disclosure. A private table of literal rows is turned, one entry per
 * row and in table order, into entries with the application's name filled in. Each title and
 * section is kept in two forms: the table's own words with the name inserted, and a key that is
 * translated only when asked for. The table and the finished list are each built at first use and
 * then shared unchanged, so the name is read once. The disclosure is looked up by an entry's id,
 * which ties the ids in the table to a second list at the end.
 */
#include "Vell/UI/Settings/SearchEntry.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Foundation/BundleProperties.h"

#include <algorithm>
#include <array>

namespace vell {

namespace {

using Pane = SettingsNavigationIdentifier;

// Both the test in textKey and the replacement in joined use this one constant, so a text that
// gets the name in its plain form also gets it as an argument in its key form.
constexpr std::string_view kAppNamePlaceholder = "%@";

// One entry as written below: "%@" stands for the application's display name; `shownTitle`, where given, is the
// key a row shows in place of the title; a null text is absent.
struct SearchEntryRow {
    // Must not be null, since a std::string is built from it. requiredDisclosure compares this
    // text exactly, so renaming the id of a row listed there silently loses its disclosure. The
    // prefix does not say where the row is shown: "advanced.showOnHoverDelay" belongs to the
    // general pane and "general.zelBarLocationOnHotkey" to the displays pane.
    const char* id;
    // The pane the entry belongs to, set for each row by hand and not derived from the id or the
    // property.
    Pane pane;
    // This and the next three texts share one type and the rows fill them by position, so two
    // swapped texts still compile and simply end up in the wrong field of the entry. A row without
    // a section has nullptr here, not "", because an empty string would count as a section that is
    // present.
    const char* section;
    // Must not be null, even when shownTitle is given: makeEntries passes it to joined
    // unconditionally, and a string view cannot be made from a null pointer.
    const char* title;
    // Affects only the entry's titleKey. "general.rehideStrategy" has the title "Rehide strategy"
    // and the shown title "Strategy", so its titleKey is made from "Strategy" while its titleText
    // stays "Rehide strategy". The shorter form suits a row already standing under its section.
    const char* shownTitle;
    // Reaches the entry only as plain text with the name inserted; unlike the title and the
    // section, no key is made from it.
    const char* description;
    // Copied to the entry as written, without passing through joined, so a "%@" in a keyword would
    // stay there literally. That is why rows about the bar spell out words such as "zel bar" and
    // "vell bar" instead of using the placeholder.
    std::vector<const char*> keywords;
    // Empty for rows that name no single general or advanced property, such as the panes, the
    // hotkeys and "general.launchAtLogin". Where it is set, the row's id is "general." or
    // "advanced." followed by the same name, so the two should be changed together.
    std::optional<SettingsProperty> property;
};

// Shorthand that keeps the table readable. The name is an ordinary string, so the compiler cannot
// notice a misspelt one or a property that has since been renamed.
SettingsProperty general(const char* name) { return SettingsProperty::general(name); }
// The counterpart for the advanced group. The group follows the property and not the pane:
// "advanced.sectionDividerStyle" uses this helper although its row is on the menuBarLayout pane.
SettingsProperty advanced(const char* name) { return SettingsProperty::advanced(name); }

// The pane entries, the two lists of General entries, then the Advanced, Displays, Hotkeys, Layout and Appearance
// lists. Among equal scores the search keeps this order.
const std::vector<SearchEntryRow>& searchEntryRows() {
    // A static inside the function is built on the first call, and the language guarantees this
    // happens once even if threads race to it. Building it then, and not at program start, means
    // the SettingsProperty calls in the rows do not depend on the order in which other files'
    // globals are initialised. A new row needs an id and a title, nullptr for each absent text,
    // and at most one "%@" in a text, since joined fills in only the first.
    static const std::vector<SearchEntryRow> rows{
        {"pane.general", Pane::general, nullptr, "General", nullptr, nullptr,
         {"general", "launch", "startup", "login", "icon", "reveal", "show", "hide", "hover", "click", "scroll",
          "rehide", "gesture"}, std::nullopt},
        {"pane.menuBarLayout", Pane::menuBarLayout, nullptr, "Layout", nullptr, nullptr,
         {"layout", "arrange", "drag", "reorder", "sections", "reset", "overflow", "system items", "always hidden",
          "divider"}, std::nullopt},
        {"pane.displays", Pane::displays, nullptr, "Displays", nullptr, nullptr,
         {"display", "monitor", "screen", "notch", "spacing", "zel bar", "vell bar", "arrangement"}, std::nullopt},
        {"pane.menuBarAppearance", Pane::menuBarAppearance, nullptr, "Appearance", nullptr, nullptr,
         {"appearance", "tint", "color", "shadow", "border", "shape", "background", "dark mode", "fill", "glass"},
         std::nullopt},
        {"pane.hotkeys", Pane::hotkeys, nullptr, "Hotkeys", nullptr, nullptr,
         {"hotkey", "shortcut", "keyboard", "toggle", "search"}, std::nullopt},
        {"pane.profiles", Pane::profiles, nullptr, "Profiles", nullptr, nullptr,
         {"profile", "preset", "layout", "snapshot"}, std::nullopt},
        {"pane.advanced", Pane::advanced, nullptr, "Advanced", nullptr, nullptr,
         {"advanced", "search", "tooltips", "reset", "context menu"}, std::nullopt},
        {"pane.automation", Pane::automation, nullptr, "Automation", nullptr, nullptr,
         {"automation", "url", "scheme", "scripting", "xpc"}, std::nullopt},
        {"pane.triggers", Pane::triggers, nullptr, "Triggers", nullptr,
         "Automatically move menu bar items when system conditions change.",
         {"triggers", "conditions", "automation", "battery", "focus", "network", "reveal", "hide"}, std::nullopt},
        {"pane.tools", Pane::tools, nullptr, "Tools", nullptr,
         "Diagnostics, language override, resets, and troubleshooting tools.",
         {"tools", "maintenance", "reset", "cache", "permissions", "language", "logging", "diagnostics",
          "troubleshooting"}, std::nullopt},
        {"pane.developer", Pane::developer, nullptr, "Trigger Sources", nullptr,
         "Turn trigger sources on or off and see the live system state.",
         {"developer", "dev mode", "flags", "experimental", "trigger sources", "diagnostics"}, std::nullopt},
        {"pane.about", Pane::about, nullptr, "About", nullptr, nullptr,
         {"about", "version", "update", "credits", "license"}, std::nullopt},

        {"general.launchAtLogin", Pane::general, nullptr, "Launch at Login", nullptr, nullptr,
         {"launch", "login", "startup", "auto", "start"}, std::nullopt},
        {"general.showSettingDescriptions", Pane::general, nullptr, "Show setting descriptions", nullptr,
         "Explains what a setting does directly beneath it.",
         {"descriptions", "explanations", "captions", "help text", "show"}, general("showSettingDescriptions")},
        {"general.hideDockIconWhenToggling", Pane::general, nullptr, "Hide Dock icon when toggling the menu bar",
         nullptr,
         "Keep the app's icon out of the Dock when showing or hiding hidden menu bar items. If they need extra "
         "space, they open in the Vell Bar instead of hiding the app menus. Settings windows still appear normally.",
         {"dock", "icon", "hide", "toggle", "menu bar", "accessory", "vell bar", "overflow"},
         general("hideDockIconWhenToggling")},
        {"general.simpleMode", Pane::general, nullptr, "Simple Mode", nullptr,
         "Show a single curated settings page instead of the full sidebar.",
         {"simple mode", "simple", "basic", "minimal", "settings layout"}, general("simpleMode")},
        {"general.showZelIcon", Pane::general, nullptr, "Show %@ icon", nullptr,
         "Show the %@ icon in the menu bar. Click to show hidden items, double-click for always-hidden, and "
         "right-click for settings.",
         {"icon", "show", "menu bar", "status item"}, general("showZelIcon")},
        {"general.zelIcon", Pane::general, nullptr, "%@ icon", nullptr,
         "Choose a custom icon to show in the menu bar.", {"icon", "picker", "custom", "image"}, general("zelIcon")},
        {"general.customZelIconIsTemplate", Pane::general, nullptr, "Custom icon uses dynamic appearance", nullptr,
         "Display the icon as a monochrome image that dynamically adjusts to match the menu bar's appearance.",
         {"template", "monochrome", "dark mode", "custom icon"}, general("customZelIconIsTemplate")},
        {"general.zelBarLocationOnHotkey", Pane::displays, "Global", "Show at mouse pointer on hotkey", nullptr,
         "Always show the %@ Bar at the mouse pointer's location when it is shown using a hotkey.",
         {"zel bar", "vell bar", "mouse", "pointer", "hotkey", "location"}, general("zelBarLocationOnHotkey")},

        {"general.showOnClick", Pane::general, "Empty menu bar area", "Show on click", nullptr,
         "Click an empty area of the menu bar to show hidden menu bar items.", {"click", "show", "hidden"},
         general("showOnClick")},
        {"general.showOnDoubleClick", Pane::general, "Empty menu bar area", "Double-click for always-hidden",
         nullptr, "Double-click an empty area of the menu bar to show always-hidden menu bar items.",
         {"double click", "always hidden", "show"}, general("showOnDoubleClick")},
        {"general.showOnHover", Pane::general, "Empty menu bar area", "Show on hover", nullptr,
         "Hover over an empty area of the menu bar to show hidden menu bar items.",
         {"hover", "show", "hidden", "mouse"}, general("showOnHover")},
        {"general.showOnScroll", Pane::general, "Empty menu bar area", "Show on scroll", nullptr,
         "Scroll or swipe in the menu bar to show hidden menu bar items.",
         {"scroll", "swipe", "show", "hidden", "gesture"}, general("showOnScroll")},
        {"general.autoRehide", Pane::general, "After revealing", "Automatically rehide", nullptr, nullptr,
         {"rehide", "auto", "automatic", "hide"}, general("autoRehide")},
        {"general.rehideStrategy", Pane::general, "After revealing", "Rehide strategy", "Strategy", nullptr,
         {"rehide", "strategy", "smart", "timed", "focused app"}, general("rehideStrategy")},
        {"general.rehideInterval", Pane::general, "After revealing", "Rehide interval", nullptr,
         "Menu bar items are rehidden after a fixed amount of time.",
         {"rehide", "interval", "timed", "seconds", "delay"}, general("rehideInterval")},
        {"general.tempShowInterval", Pane::general, "After revealing", "Hide opened items again after", nullptr,
         "How long a hidden menu bar item you open from search or the Vell Bar stays in the menu bar after its menu "
         "closes.",
         {"temp", "temporary", "temporarily shown", "hide again", "seconds", "delay"}, general("tempShowInterval")},
        {"advanced.useOptionClickToShowAlwaysHiddenSection", Pane::general, "%@ icon",
         "Use Option-click to open always-hidden section", nullptr, nullptr,
         {"option", "click", "always hidden", "alt"}, advanced("useOptionClickToShowAlwaysHiddenSection")},
        {"advanced.useDoubleClickToShowAlwaysHiddenSection", Pane::general, "%@ icon",
         "Double-click %@ icon to open always-hidden section", nullptr, nullptr,
         {"double click", "always hidden", "icon"}, advanced("useDoubleClickToShowAlwaysHiddenSection")},
        {"advanced.showAllSectionsOnUserDrag", Pane::general, "While rearranging",
         "Show all sections when Command + dragging menu bar items",
         "Show all sections when \u2318 Command + dragging menu bar items", nullptr,
         {"drag", "command", "sections", "show all"}, advanced("showAllSectionsOnUserDrag")},
        {"advanced.showOnHoverDelay", Pane::general, "Empty menu bar area", "Show on hover delay", nullptr,
         "The amount of time to wait before showing on hover.", {"hover", "delay", "show", "seconds"},
         advanced("showOnHoverDelay")},

        {"advanced.searchSectionOrder", Pane::advanced, "Menu Bar Search", "Search section ordering", nullptr,
         "Choose which menu bar sections appear in the search panel, and in what order.",
         {"search", "section", "order", "panel", "reorder"}, advanced("searchSectionOrder")},
        {"advanced.searchIncludeVisible", Pane::advanced, "Menu Bar Search", "Include visible section in search",
         nullptr, nullptr, {"search", "visible", "include", "section"}, advanced("searchIncludeVisible")},
        {"advanced.searchIncludeHidden", Pane::advanced, "Menu Bar Search", "Include hidden section in search",
         nullptr, nullptr, {"search", "hidden", "include", "section"}, advanced("searchIncludeHidden")},
        {"advanced.searchIncludeAlwaysHidden", Pane::advanced, "Menu Bar Search",
         "Include always-hidden section in search", nullptr, nullptr,
         {"search", "always hidden", "include", "section"}, advanced("searchIncludeAlwaysHidden")},
        {"advanced.moveCursorToRevealedItem", Pane::advanced, "Menu Bar Search", "Move the pointer to revealed items",
         nullptr,
         "When you open a menu bar item from the search panel, move the mouse pointer next to it, so its menu "
         "appears under the pointer.",
         {"search", "cursor", "pointer", "mouse", "move"}, advanced("moveCursorToRevealedItem")},
        {"advanced.showMenuBarTooltips", Pane::advanced, "Tooltips", "Show tooltips in the menu bar", nullptr,
         "Show a tooltip when hovering over menu bar items in the actual menu bar.", {"tooltip", "hover", "menu bar"},
         advanced("showMenuBarTooltips")},
        {"advanced.tooltipDelay", Pane::advanced, "Tooltips", "Tooltip delay", nullptr,
         "The amount of time to wait before showing a tooltip over a menu bar item.",
         {"tooltip", "delay", "hover", "seconds"}, advanced("tooltipDelay")},
        {"advanced.autoZenWhileSharingScreen", Pane::advanced, "Menu bar behavior", "Enter zen mode while presenting",
         nullptr, "Hide every concealable section while a display is mirrored or the screen is being shared.",
         {"zen", "presenting", "mirror", "screen share", "hide", "presentation"},
         advanced("autoZenWhileSharingScreen")},
        {"advanced.automaticArrangementEnabled", Pane::menuBarLayout, "Advanced layout controls",
         "Arrange menu bar items.", nullptr,
         "Items can also be arranged by \u2318 Command + dragging them in the menu bar.",
         {"arrange", "automatic", "manual", "reorder", "layout"}, advanced("automaticArrangementEnabled")},
        {"advanced.enableMenuBarItemOverflow", Pane::menuBarLayout, "Advanced layout controls",
         "Move items that don't fit into Hidden", nullptr,
         "Move menu bar items from the visible section into the hidden section when they don't fit beside the notch "
         "on a notched display.",
         {"overflow", "notch", "fit", "visible", "hidden"}, advanced("enableMenuBarItemOverflow")},
        {"advanced.useVellBarOnNotchOverflow", Pane::menuBarLayout, "Advanced layout controls",
         "Use the Vell Bar while items are overflowed", nullptr,
         "Reveal hidden items through the Vell Bar while notch overflow has items ejected, since the visible row has "
         "no room left to expand into.",
         {"overflow", "notch", "vell bar", "zel bar", "hidden", "reveal"}, advanced("useVellBarOnNotchOverflow")},
        {"advanced.hideApplicationMenus", Pane::advanced, "Menu bar behavior",
         "Hide app menus when showing menu bar items", nullptr,
         "Make more room in the menu bar by hiding the current app menus if needed.",
         {"app menus", "hide", "application", "menu bar"}, advanced("hideApplicationMenus")},
        {"advanced.enableSecondaryContextMenu", Pane::advanced, "Menu bar behavior", "Enable secondary context menu",
         nullptr,
         "Right-click in an empty area of the menu bar to display a minimal version of %@'s menu.",
         {"context menu", "right click", "secondary"}, advanced("enableSecondaryContextMenu")},
        {"advanced.enableSecondaryContextMenuQuit", Pane::advanced, "Menu bar behavior",
         "Enable secondary context menu quit", nullptr,
         "Add a Quit %@ item to the bottom of the secondary context menu.", {"context menu", "quit", "secondary"},
         advanced("enableSecondaryContextMenuQuit")},
        {"advanced.iconRefreshInterval", Pane::menuBarLayout, "Icon previews", "Icon refresh rate", nullptr,
         "Controls how often menu bar icon previews refresh while a panel is open.",
         {"icon", "refresh", "rate", "fps", "animated", "cpu"}, advanced("iconRefreshInterval")},

        {"displays.useZelBar", Pane::displays, "Global", "Use %@ Bar", nullptr,
         "Show hidden menu bar items in a separate bar below the menu bar.",
         {"zel bar", "vell bar", "hidden", "separate bar"}, std::nullopt},
        {"displays.useVellBarForAlwaysHidden", Pane::displays, "Global", "Always-hidden items only", nullptr,
         "Show always-hidden menu bar items in the %@ Bar, while hidden items keep expanding in the menu bar.",
         {"zel bar", "vell bar", "always-hidden", "always hidden", "only"}, std::nullopt},
        {"displays.alwaysShowHiddenItems", Pane::displays, "Global", "Always show hidden items", nullptr,
         "Always show hidden menu bar items in the menu bar.", {"always", "show", "hidden", "visible"},
         std::nullopt},
        {"displays.zelBarLocation", Pane::displays, "Global", "%@ Bar location", "Location",
         "The %@ Bar's location changes based on context.",
         {"zel bar", "vell bar", "location", "mouse", "aligned"}, std::nullopt},
        {"displays.zelBarLayout", Pane::displays, "Global", "%@ Bar arrangement", "Arrangement",
         "Items are arranged in a single horizontal row, stacked vertically, or in a grid.",
         {"zel bar", "vell bar", "layout", "arrangement", "horizontal", "vertical", "grid", "columns"},
         std::nullopt},
        {"displays.itemSpacing", Pane::displays, "Global", "Menu bar item spacing", nullptr,
         "Apply briefly relaunches apps with menu bar items so they pick up the new spacing.",
         {"spacing", "padding", "menu bar", "items", "gap"}, std::nullopt},
        {"displays.confirmSpacingRelaunch", Pane::displays, nullptr, "Confirm before relaunching apps", nullptr,
         "Before a display change or spacing edit relaunches your menu bar apps, %@ asks you to confirm.",
         {"confirm", "relaunch", "apps", "spacing", "restart"}, std::nullopt},
        {"displays.spacingApplyMode", Pane::displays, nullptr, "When applying spacing", nullptr,
         "Choose whether spacing changes restart menu bar apps immediately or wait until the next restart. macOS "
         "only reads menu bar spacing when a status item's owner starts, so restarting apps applies the change now; "
         "waiting leaves every app running and the new spacing appears the next time each app starts.",
         {"spacing", "relaunch", "restart", "apps", "disable", "without", "immediate", "next restart"},
         std::nullopt},

        {"hotkeys.toggleHiddenSection", Pane::hotkeys, "Menu Bar Sections", "Toggle the hidden section", nullptr,
         nullptr, {"toggle", "hidden", "section", "hotkey", "shortcut"}, std::nullopt},
        {"hotkeys.toggleAlwaysHiddenSection", Pane::hotkeys, "Menu Bar Sections", "Toggle the always-hidden section",
         nullptr, nullptr, {"toggle", "always hidden", "section", "hotkey", "shortcut"}, std::nullopt},
        {"hotkeys.searchMenuBarItems", Pane::hotkeys, "Menu Bar Items", "Search menu bar items", nullptr, nullptr,
         {"search", "menu bar items", "hotkey", "shortcut", "panel"}, std::nullopt},
        {"hotkeys.openMenuBarItems", Pane::hotkeys, "Menu Bar Items", "Open menu bar items", nullptr, nullptr,
         {"open", "menu bar items", "hotkey", "per item"}, std::nullopt},
        {"hotkeys.enableZelBar", Pane::hotkeys, "Other", "Enable the %@ Bar", nullptr, nullptr,
         {"enable", "zel bar", "vell bar", "hotkey", "shortcut"}, std::nullopt},
        {"hotkeys.toggleApplicationMenus", Pane::hotkeys, "Other", "Toggle application menus", nullptr, nullptr,
         {"toggle", "application menus", "app menus", "hotkey", "shortcut"}, std::nullopt},
        {"hotkeys.toggleAutoRehide", Pane::hotkeys, "Other", "Toggle automatic rehiding", nullptr, nullptr,
         {"toggle", "auto rehide", "automatically rehide", "hotkey", "shortcut"}, std::nullopt},
        {"hotkeys.toggleZenMode", Pane::hotkeys, "Other", "Toggle zen mode", nullptr, nullptr,
         {"toggle", "zen mode", "focus", "hide everything", "hotkey", "shortcut"}, std::nullopt},

        {"layout.sortSectionAlphabetically", Pane::menuBarLayout, nullptr, "Sort a section A\u2192Z", nullptr,
         "Reorder the items in any menu bar section alphabetically by name, without dragging each one. The sort "
         "applies to the active profile and takes effect immediately.",
         {"sort", "alphabetical", "order", "arrange", "a to z", "hidden", "section"}, std::nullopt},
        {"advanced.enableAlwaysHiddenSection", Pane::menuBarLayout, "Sections", "Enable the always-hidden section",
         nullptr, nullptr, {"always hidden", "section", "enable"}, advanced("enableAlwaysHiddenSection")},
        {"advanced.sectionDividerStyle", Pane::menuBarLayout, "Sections", "Section divider style", nullptr, nullptr,
         {"divider", "style", "chevron", "separator", "section"}, advanced("sectionDividerStyle")},
        {"layout.spacers", Pane::menuBarLayout, "Spacers", "Spacers", nullptr,
         "Insert empty gap items into the menu bar and adjust their width.",
         {"spacer", "gap", "space", "separator", "width"}, std::nullopt},
        {"layout.groups", Pane::menuBarLayout, "Item groups", "Item groups", nullptr,
         "Group menu bar items so they always move together.", {"group", "cluster", "together", "move", "bundle"},
         std::nullopt},
        {"layout.resetMenuBarLayout", Pane::menuBarLayout, nullptr, "Reset menu bar layout", nullptr,
         "Moves every movable item except the %@ icon to the selected section \u2014 just like a fresh install.",
         {"reset", "layout", "fresh", "visible", "hidden", "arrange"}, std::nullopt},

        {"appearance.isDynamic", Pane::menuBarAppearance, nullptr, "Use different settings for Light and Dark Mode",
         nullptr, "Edit Light and Dark separately. Switch modes below to customize each.",
         {"dynamic", "light", "dark", "appearance", "mode"}, std::nullopt},
        {"appearance.background", Pane::menuBarAppearance, "Background", "Background", nullptr,
         "Fills the menu bar behind or around a custom shape.",
         {"background", "style", "solid", "gradient", "glass", "adaptive", "palette", "wallpaper", "opacity",
          "shadow", "border"}, std::nullopt},
        {"appearance.shape", Pane::menuBarAppearance, "Shape", "Shape", nullptr, nullptr,
         {"shape", "full", "split", "notch", "end cap", "margin", "inset"}, std::nullopt},
        {"appearance.isInset", Pane::menuBarAppearance, "Shape", "Inset on notched displays", nullptr,
         "Shrinks the shape slightly so it sits below the notch.", {"inset", "notch", "shape"}, std::nullopt},
        {"appearance.shapeFill", Pane::menuBarAppearance, "Shape fill", "Shape fill", nullptr,
         "Colors the area inside the shape.",
         {"tint", "fill", "style", "solid", "gradient", "glass", "adaptive", "palette", "wallpaper", "opacity",
          "shadow", "border"}, std::nullopt},
        {"appearance.reset", Pane::menuBarAppearance, nullptr, "Reset Appearance", nullptr,
         "Restore the default menu bar appearance.", {"reset", "appearance", "default"}, std::nullopt},
    };
    // The reference stays valid until the program exits, and the table is const, so makeEntries
    // can walk it again for a different name.
    return rows;
}

// The text with the display name in place of its placeholder.
std::string joined(std::string_view text, std::string_view appName) {
    // Works on a copy because the view points at a literal of the table, which must keep its
    // placeholder for textKey and for later calls.
    std::string result(text);
    // Only the first placeholder is replaced, and the inserted name is not searched again, so a
    // name that itself contained "%@" could not cause a loop. A text without one comes back as it
    // was.
    if (const std::size_t at = result.find(kAppNamePlaceholder); at != std::string::npos) {
        // The count is the placeholder's length, not the name's, so the text grows or shrinks as
        // needed. In "Use %@ Bar" the placeholder is found at 4, and with the name "Vell" its two
        // characters give way to four: "Use Vell Bar". An empty name would leave two blanks in a
        // row.
        result.replace(at, kAppNamePlaceholder.size(), appName);
    }
    return result;
}

// Makes the form that can be translated later. The key keeps "%@" as written, because a key with
// the name already inserted would no longer be the text the table declares and would differ from
// one application name to another.
SearchTextKey textKey(std::string_view text, std::string_view appName) {
    // Decides whether the key carries an argument at all, which in turn decides in
    // SearchTextKey::localized whether the translated text is formatted.
    const bool namesTheApp = text.find(kAppNamePlaceholder) != std::string_view::npos;
    // "Show %@ icon" gives that same text as the key with the application's name as its argument;
    // "Tooltips" gives the key alone. The view's characters are copied into both strings, so the
    // result does not depend on how long the caller's name lives. The optional is spelled out
    // because a string is not made from a string view implicitly.
    return {std::string(text), namesTheApp ? std::optional<std::string>(appName) : std::nullopt};
}

// For the texts a row may leave out. The pointer must be tested before the call to joined, whose
// string view parameter may not be built from null.
std::optional<std::string> optionalText(const char* text, std::string_view appName) {
    // Null becomes an absent value, while an empty literal would become a present but empty
    // string; callers can tell the two apart.
    return text ? std::optional<std::string>(joined(text, appName)) : std::nullopt;
}

}  // namespace

// Translates at the moment of the call and stores nothing, so each call looks the key up anew. The
// plain texts of an entry, in contrast, are fixed when the entry is made and are not translated
// here.
std::string SearchTextKey::localized() const {
    // The namespace is needed: inside this member, a bare "localized" finds the member itself,
    // which takes no argument, and the call would not compile.
    const std::string text = vell::localized(key);
    // The name is inserted after the translation, so a translator can place "%@" wherever the
    // language wants it. Without an argument the translated text is returned untouched and never
    // treated as a format.
    return argument ? formatLocalized(text, *argument) : text;
}

// The shared list for the running application. The returned reference stays valid until the
// program exits, and the entries do not change.
const std::vector<SearchEntry>& SearchEntry::allEntries() {
    // displayName() is read only on the first call, so a name that changed later would not show up
    // in the entries. Code that needs another name calls makeEntries directly.
    static const std::vector<SearchEntry> entries = makeEntries(displayName());
    return entries;
}

// Depends on nothing but the table and the given name, and builds a new list on each call, which
// leaves the one held by allEntries alone. The order of the result is the order of the table, and
// that order settles ties in the search.
std::vector<SearchEntry> SearchEntry::makeEntries(std::string_view appName) {
    std::vector<SearchEntry> entries;
    // The final size is known, as no row is skipped or split, so the entries are not moved while
    // the list grows.
    entries.reserve(searchEntryRows().size());
    // Taken by reference, as each row owns a vector of keywords that a copy would duplicate for
    // nothing.
    for (const SearchEntryRow& row : searchEntryRows()) {
        // The named fields must appear in the order SearchEntry declares them, or this does not
        // compile. Title and section each pass through both textKey and joined. For
        // "displays.zelBarLocation" and the name "Vell", titleKey is "Location" without an
        // argument, as the shown title has no placeholder, while titleText is "Vell Bar location"
        // from the full title. A missing section leaves both sectionKey and sectionText empty, so
        // the two agree on whether there is one.
        entries.push_back({
            .id = row.id,
            .titleKey = textKey(row.shownTitle ? row.shownTitle : row.title, appName),
            .titleText = joined(row.title, appName),
            .descriptionText = optionalText(row.description, appName),
            .pane = row.pane,
            .sectionKey = row.section ? std::optional(textKey(row.section, appName)) : std::nullopt,
            .sectionText = optionalText(row.section, appName),
            .keywords = std::vector<std::string>(row.keywords.begin(), row.keywords.end()),
            .property = row.property,
        });
    }
    return entries;
}

// Tells which disclosure an entry's control sits in, or nothing when it needs none. The answer
// comes from the id alone, not from the section, so moving a row into or out of "Advanced layout
// controls" in the table also means editing the list below.
std::optional<SettingsDisclosure> SearchEntry::requiredDisclosure() const {
    // The size is part of the type: a sixth id does not compile until the number is raised, and a
    // number larger than the list would fill the rest with empty ids. The array is a compile-time
    // constant, so calls share it and build nothing.
    static constexpr std::array<std::string_view, 5> kAdvancedLayoutControls{
        "advanced.alwaysUseAppIconForMenuBarItems", "advanced.automaticArrangementEnabled",
        "advanced.enableMenuBarItemOverflow", "advanced.useVellBarOnNotchOverflow",
        "advanced.menuBarOrderFulfillmentTimeout"};
    // Compares whole ids by their characters, so neither a prefix nor a different case matches.
    // "advanced.enableMenuBarItemOverflow" is found and needs the disclosure;
    // "advanced.iconRefreshInterval", on the same pane but under "Icon previews", runs through to
    // the end and does not.
    if (std::ranges::find(kAdvancedLayoutControls, id) != kAdvancedLayoutControls.end()) {
        return SettingsDisclosure::advancedLayoutControls;
    }
    // The ordinary case, which also covers the entries for whole panes.
    return std::nullopt;
}

}  // namespace vell
