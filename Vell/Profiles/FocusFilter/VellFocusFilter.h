#pragma once

#include "Vell/Profiles/FocusFilter/ProfileEntity.h"

#include <optional>
#include <string>
#include <string_view>

namespace vell {

class DistributedNotificationCenter;
class UserDefaults;

// Names of the notices that tell the running application a Focus filter turned on or off; fixed, whatever the
// bundle.
inline constexpr std::string_view kFocusFilterActivatedNotification = "com.dravik.Vell.focusFilterActivated";
inline constexpr std::string_view kFocusFilterDeactivatedNotification = "com.dravik.Vell.focusFilterDeactivated";

// The Focus filter the application publishes: a Focus that holds it asks for one profile, or for none. Performing
// it records the request in the settings and tells the running application, which applies or reverts the profile.
struct VellFocusFilter {
    static constexpr std::string_view title = "Set Menu Bar Profile";
    static constexpr std::string_view description = "Apply a Vell menu bar profile when this Focus activates.";
    static constexpr std::string_view categoryName = "Profiles";
    static constexpr std::string_view profileParameterTitle = "Profile";

    std::optional<ProfileEntity> profile;

    // How the Focus settings show the filter: the title, and "Profile: " and the name, or "No profile selected".
    struct DisplayRepresentation {
        std::string title;
        std::string subtitle;
        bool operator==(const DisplayRepresentation&) const = default;
    };
    DisplayRepresentation displayRepresentation() const;

    // A profile whose id is a UUID: its id, unchanged, under "FocusFilterRequestedProfileID", then the activation
    // notice with {"profileID": id}. Anything else: the key removed, then the deactivation notice. The store is
    // written first, so that a receiver reading the key on the notice sees the new request. Main thread.
    void perform(UserDefaults& store, DistributedNotificationCenter& notices) const;
};

}  // namespace vell
