/*
 * Turns the Display pane's state into wording: each function takes plain values, picks or joins
 * localized pieces and returns a new result, keeping no state of its own. The apply mode is the
 * main fork and relaunches() reduces it to one test, so a mode other than relaunchApps gets the
 * text about waiting for apps to start. The spacing and global messages must agree with
 * confirmationButtons() about the profile: the sentence offering the two ways of saving belongs
 * with the two buttons that carry them out.
 */
#include "Vell/UI/Settings/DisplayPaneTexts.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelSlider.h"

namespace vell {

namespace {

bool relaunches(SpacingApplyMode mode) { return mode == SpacingApplyMode::relaunchApps; }

}  // namespace

// The comparisons are exact and come before the number format, so -16, 0 and 16 become words while
// a neighbour such as 4 or -15 falls through to the formatted number.
QString spacingValueLabel(double value) {
    if (value == DisplaySettingsPaneModel::kMinimumSpacing) return localizedText("none");
    if (value == 0) return localizedText("default");
    if (value == DisplaySettingsPaneModel::kMaximumSpacing) return localizedText("max");
    return ZelSlider::formattedValue(value);
}

std::string displaySpacingFootnote(bool isActive, SpacingApplyMode mode) {
    // Tested before the mode: a display that does not host the menu bar gets this text in either
    // mode, since its saved value waits until it does.
    if (!isActive) {
        return localized("macOS keeps one item spacing for the whole system, taken from the display that currently "
                         "hosts the menu bar. This display's saved value applies while it hosts the menu bar; make it "
                         "the active menu bar display to change it here.");
    }
    if (relaunches(mode)) {
        return localized("Apply briefly relaunches apps with menu bar items so they pick up the new spacing. macOS "
                         "keeps one spacing for the whole system; it follows the display that hosts the menu bar.");
    }
    return localized("Apply writes the new spacing without restarting apps. macOS keeps one spacing for the whole "
                     "system; it follows the display that hosts the menu bar. The new spacing appears the next time "
                     "each menu bar app starts.");
}

std::string globalSpacingFootnote(SpacingApplyMode mode) {
    return relaunches(mode) ? localized("Applying briefly relaunches apps with menu bar items so they pick up the new "
                                        "spacing.")
                            : localized("Applying writes the new spacing without restarting apps; the new spacing "
                                        "appears the next time each menu bar app starts.");
}

// The lookup comes first and the name is filled in afterwards, so the catalog key stays the same
// whatever the application is called.
std::string hotkeyLocationFootnote(std::string_view appName) {
    return formatLocalized(
        localized("Always show the %@ Bar at the mouse pointer's location when it is shown using a hotkey."), appName);
}

// Two independent parts, either of which may be missing; with an inactive display and no active
// profile the message is empty. Both variants of the first part end in a space, which is what
// separates them from the profile sentence, so a translation has to keep it.
std::string spacingApplyMessage(const DisplaySettingsPaneModel::PendingSpacingApply& pending, SpacingApplyMode mode) {
    std::string message;
    if (pending.isActiveDisplay) {
        message = relaunches(mode) ? localized("Applying this spacing change will relaunch each app with a menu bar "
                                               "item. Relaunching apps may cause unsaved input, progress, or transient "
                                               "app state to be lost. ")
                                   : localized("Apps are not restarted; the new spacing appears the next time each "
                                               "menu bar app starts. ");
    }
    if (pending.activeProfileID) {
        message += formatLocalized(
            localized("Save the new spacing to the active profile \"%@\", or save it to every profile."),
            pending.activeProfileName);
    }
    return message;
}

std::string globalApplyMessage(const DisplaySettingsPaneModel::PendingGlobalApply& pending, SpacingApplyMode mode,
                               std::string_view appName) {
    std::string message = formatLocalized(
        localized("This will overwrite the settings of %lld displays with the global template. "), pending.displayCount);
    // The count sentence above ends in its own space, but neither variant here does, hence the
    // explicit " " before the profile sentence below.
    message += relaunches(mode)
                   ? formatLocalized(localized("If the active display's spacing changes, %@ will relaunch each app with "
                                               "a menu bar item. Relaunching apps may cause unsaved input, progress, "
                                               "or transient app state to be lost."),
                                     appName)
                   : localized("If the active display's spacing changes, the new spacing appears the next time each "
                               "menu bar app starts, and apps are not restarted.");
    if (pending.activeProfileID) {
        message += " " + formatLocalized(localized("Save the global template to the active profile \"%@\", or save it "
                                                   "to every profile."),
                                         pending.activeProfileName);
    }
    return message;
}

std::string displayRemovalMessage(const std::string& displayName) {
    return formatLocalized(localized("This removes \"%@\" and its saved settings from the list. The display reappears "
                                     "here if you connect it again."),
                           displayName);
}

// The order is a contract with the alert: the pane turns the response into an index into this
// list. With a profile, index 0 updates the active profile, 1 updates every profile and 2 cancels;
// without one, 0 applies and 1 cancels.
std::vector<ConfirmationButton> confirmationButtons(bool hasActiveProfile) {
    using Role = ConfirmationButton::Role;
    using Choice = ConfirmationButton::Choice;
    const ConfirmationButton cancel{localized("Cancel"), Role::cancel, Choice::cancel};
    if (!hasActiveProfile) return {{localized("Apply"), Role::destructive, Choice::applyWithoutProfile}, cancel};
    return {{localized("Update Active Profile"), Role::destructive, Choice::updateActiveProfile},
            {localized("Update All Profiles"), Role::destructive, Choice::updateAllProfiles},
            cancel};
}

}  // namespace vell
