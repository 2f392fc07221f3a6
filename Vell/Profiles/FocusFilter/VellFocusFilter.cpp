/*
 * Puts the filter's chosen profile into words for the Focus settings, and turns it into a stored
 * request followed by a notice to the running application.
 */
#include "Vell/Profiles/FocusFilter/VellFocusFilter.h"

#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/Foundation/Defaults.h"

namespace vell {

VellFocusFilter::DisplayRepresentation VellFocusFilter::displayRepresentation() const {
    return {std::string(title), profile ? "Profile: " + profile->name : "No profile selected"};
}

void VellFocusFilter::perform(UserDefaults& store, DistributedNotificationCenter& notices) const {
    const std::string_view key = Defaults::rawValue(Defaults::Key::focusFilterRequestedProfileID);
    // The parse only decides the branch: its result is dropped, and the entity's own text goes to
    // both the store and the notice.
    if (profile && UUID::parse(profile->id)) {
        store.set(key, profile->id);
        notices.post(std::string(kFocusFilterActivatedNotification), {{"profileID", profile->id}});
        return;
    }
    store.remove(key);
    notices.post(std::string(kFocusFilterDeactivatedNotification), {});
}

}  // namespace vell
