#pragma once

#include "Vell/Profiles/Profile.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell::ProfilePreviewModel {

// What the preview card of a stored profile shows, computed from the profile alone. Main thread only.

// One item a section would hold: its identifier as the profile stores it, the application it belongs to (the
// text before the first colon) and its title (after it, or the person's name for the item).
struct Item {
    std::string id;
    std::string bundleID;
    std::string title;

    bool operator==(const Item&) const = default;
};

// "visible", "hidden" or "alwaysHidden", with its items in stored order.
struct Section {
    std::string key;
    std::vector<Item> items;

    bool operator==(const Section&) const = default;
};

// An item-spacing offset the profile sets: "global" (no display name) or a display's UUID text with its name.
struct SpacingRow {
    std::string id;
    std::optional<std::string> displayName;
    double offset = 0;

    bool operator==(const SpacingRow&) const = default;
    // "Global +2 pt" or "Display 2 -1.5 pt", the number signed in the current locale.
    std::string label() const;
};

// Exactly the three sections, in the order visible, hidden, always-hidden, from the arranging order the layout
// keeps, cleaned as a profile layout places items.
std::vector<Section> sections(const MenuBarLayoutSnapshot& layout);

// The global offset first when it is not 0, then each display's that is not 0, named from `displayNames` (UUID
// text to name) or by its UUID, in the natural order of names ("Display 2" before "Display 10").
std::vector<SpacingRow> spacingRows(const Profile& profile, const std::map<std::string, std::string>& displayNames);

// "Auto-rehide on/off", the application's bar on or off, then "Show on hover" and "Show on scroll" when on, each
// localized, joined with " · ".
std::string settingsSummary(const GeneralSettingsSnapshot& settings, const std::string& appName);
// "Spacing: " and the rows' labels joined with " · "; none without rows.
std::optional<std::string> spacingSummary(const std::vector<SpacingRow>& rows);
// The section's title for the person; another key shown as it is.
std::string sectionTitle(const std::string& key);

}  // namespace vell::ProfilePreviewModel
