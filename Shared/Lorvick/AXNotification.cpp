#include "Shared/Lorvick/AXNotification.h"

#include "Shared/Lorvick/RawTextTable.h"

namespace vell::lorvick {

namespace {

const RawTextTable<AXNotification>& table() {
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

std::string_view RawValueTraits<AXNotification>::of(AXNotification member) { return table().rawText(member); }

std::optional<AXNotification> RawValueTraits<AXNotification>::from(std::string_view raw) { return table().member(raw); }

}  // namespace vell::lorvick
