#pragma once

#include "Vell/UI/Settings/DisplaySettingsPaneModel.h"
#include "Vell/Vocabulary/SpacingApplyMode.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The Display pane's texts that depend on what is shown: the spacing sliders' value label, the rows' footnotes
// and the confirmations' messages and buttons, put together each time they are drawn from the localized pieces,
// with the application's name where a text names it.

// "none" at -16, "default" at 0, "max" at 16, else the value in the locale's number format.
QString spacingValueLabel(double value);

// Under a display's spacing row: by whether the display hosts the menu bar, then by the apply mode.
std::string displaySpacingFootnote(bool isActive, SpacingApplyMode mode);
// Under the template's spacing row.
std::string globalSpacingFootnote(SpacingApplyMode mode);
// Under the hotkey location switch.
std::string hotkeyLocationFootnote(std::string_view appName);

// "Apply spacing change?": the mode's text when the display hosted the menu bar, the profile sentence when a
// profile was active, both in that order when both.
std::string spacingApplyMessage(const DisplaySettingsPaneModel::PendingSpacingApply& pending, SpacingApplyMode mode);
// "Apply global settings to all displays?": the count, the mode's text, and the profile sentence when a profile
// was active.
std::string globalApplyMessage(const DisplaySettingsPaneModel::PendingGlobalApply& pending, SpacingApplyMode mode,
                               std::string_view appName);
// "Remove saved display?".
std::string displayRemovalMessage(const std::string& displayName);

// The buttons of both confirmations, in order, by whether a profile was active when they were asked for.
struct ConfirmationButton {
    enum class Role { destructive, cancel };
    enum class Choice { updateActiveProfile, updateAllProfiles, applyWithoutProfile, cancel };

    std::string title;
    Role role;
    Choice choice;

    bool operator==(const ConfirmationButton&) const = default;
};
std::vector<ConfirmationButton> confirmationButtons(bool hasActiveProfile);

}  // namespace vell
