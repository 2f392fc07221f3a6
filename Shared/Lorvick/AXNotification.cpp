/*
 * Converts notifications to and from their platform names, in both directions through one table
 * built from the header's member list.
 */
#include "Shared/Lorvick/AXNotification.h"

#include "Shared/Lorvick/RawTextTable.h"

namespace vell::lorvick {

namespace {

const RawTextTable<AXNotification>& notificationTable() {
    // The usual rule would turn uiElementDestroyed into "AXUiElementDestroyed", so its name is
    // given outright.
    static const RawTextTable<AXNotification> instance({
#define LORVICK_MEMBER(member) #member,
        LORVICK_NOTIFICATION_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
    }, {
        {AXNotification::uiElementDestroyed, "AXUIElementDestroyed"},
    });
    return instance;
}

}  // namespace

std::string_view RawValueTraits<AXNotification>::of(AXNotification member) {
    return notificationTable().rawText(member);
}

std::optional<AXNotification> RawValueTraits<AXNotification>::from(std::string_view raw) {
    return notificationTable().member(raw);
}

}  // namespace vell::lorvick
