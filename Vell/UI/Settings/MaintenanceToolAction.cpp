/*
 * Turns a maintenance tool into the wording and flags the settings pane shows for it. A single
 * switch picks the tool and builds the whole result in one aggregate, looking fixed sentences up
 * directly and passing those with the application's name through a small helper. Nothing here
 * carries out a reset or quits; the flags only describe the tool to the caller. No state is kept,
 * so each call looks its texts up afresh.
 */
#include "Vell/UI/Settings/MaintenanceToolAction.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"

namespace vell {

namespace {

// Looks the sentence up with its %@ still in place and puts the name in afterwards. The order
// matters: a sentence that already held the name would no longer match its catalog entry. With the
// name "Vell", an untranslated "Reset %@" becomes "Reset Vell".
std::string named(std::string_view format, const std::string& appName) {
    return formatLocalized(localized(format), appName);
}

}  // namespace

// The designated initializers must follow the order of the struct's members. A member left out
// keeps its default, false for the two flags and an empty string for a text, so a forgotten text
// still compiles and shows up blank.
MaintenanceToolTexts maintenanceToolTexts(MaintenanceToolAction action, const std::string& appName) {
    // There is no default label, so a compiler that checks switches over enums can point out a
    // tool added without its texts.
    switch (action) {
        case MaintenanceToolAction::resetSettings:
            // quits stays false here, so the status text reports a finished reset and, unlike
            // those of the last two tools, announces no quitting.
            return {.rowTitle = localized("Reset all settings"),
                    .rowDescription = named("Restore %@ preferences to their defaults. Saved profiles and user data "
                                            "are not deleted. This cannot be undone.",
                                            appName),
                    .buttonLabel = named("Reset %@", appName),
                    .isDestructive = true,
                    .confirmationTitle = localized("Reset all settings?"),
                    .confirmationMessage = localized("This will reset app preferences to their default values. Saved "
                                                     "profiles and user data will not be deleted. This action cannot "
                                                     "be undone."),
                    .confirmButtonTitle = localized("Reset"),
                    .statusText = localized("Settings were reset to defaults.")};
        case MaintenanceToolAction::resetControlCenter:
            // Neither flag is set: this is the one tool of the five not marked destructive, and
            // what quits is Control Center, not this application.
            return {.rowTitle = localized("Reset Control Center preferences"),
                    .rowDescription = localized("Quit Control Center and delete its preference files so system menu "
                                                "bar item state can rebuild."),
                    .buttonLabel = localized("Reset Control Center"),
                    .confirmationTitle = localized("Reset Control Center preferences?"),
                    .confirmationMessage = localized("Control Center will quit and its preference files will be "
                                                     "deleted. macOS usually relaunches it automatically."),
                    .confirmButtonTitle = localized("Reset Control Center"),
                    .statusText = localized("Control Center preferences were reset.")};
        case MaintenanceToolAction::resetMenuBarLayoutPositions:
            // Marked destructive, yet quits stays false: the texts speak of the menu bar host
            // quitting, while the flag concerns this application alone.
            return {.rowTitle = localized("Reset menu bar layout positions"),
                    .rowDescription = localized("Quit the menu bar host and delete its saved item positions, so the "
                                                "menu bar arrangement rebuilds from scratch. Use this when items "
                                                "refuse to return to the menu bar after rearranging."),
                    .buttonLabel = localized("Reset Layout Positions"),
                    .isDestructive = true,
                    .confirmationTitle = localized("Reset menu bar layout positions?"),
                    .confirmationMessage = localized("Every saved status-item position will be deleted and the menu "
                                                     "bar host will quit, so your whole menu bar arrangement is "
                                                     "rebuilt from scratch."),
                    .confirmButtonTitle = localized("Reset Layout Positions"),
                    .statusText = localized("Menu bar layout positions were reset.")};
        case MaintenanceToolAction::quitAndClearCache:
            // quits and the "Quitting…" in the status text state the same thing twice, so they
            // have to change together.
            return {.rowTitle = localized("Quit and clear cache"),
                    .rowDescription = named("Delete %@'s cache folder, then quit the app.", appName),
                    .buttonLabel = localized("Quit & Clear Cache"),
                    .isDestructive = true,
                    .confirmationTitle = localized("Quit and clear cache?"),
                    .confirmationMessage =
                        named("%@ will delete its cache folder and quit. Launch the app again afterward.", appName),
                    .confirmButtonTitle = localized("Quit & Clear Cache"),
                    .statusText = localized("Cache cleared. Quitting…"),
                    .quits = true};
        case MaintenanceToolAction::resetPermissions:
            return {.rowTitle = localized("Reset permissions"),
                    .rowDescription = named("Clear Accessibility and Screen Recording decisions for %@, then quit so "
                                            "you can re-grant them on next launch.",
                                            appName),
                    .buttonLabel = localized("Reset Permissions"),
                    .isDestructive = true,
                    .confirmationTitle = localized("Reset permissions?"),
                    .confirmationMessage = named("Accessibility and Screen Recording permissions will be cleared for "
                                                 "%@. The app will quit so you can grant them again on next launch.",
                                                 appName),
                    .confirmButtonTitle = localized("Reset Permissions"),
                    .statusText = localized("Permissions cleared. Quitting…"),
                    .quits = true};
    }
    // Reached only with a value outside the five enumerators, such as one cast from an integer;
    // the result then has empty texts and both flags false.
    return {};
}

}  // namespace vell
