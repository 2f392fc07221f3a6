#include "Vell/App/AccessibilityAnnouncement.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"

namespace vell {

void postAccessibilityAnnouncement(const std::string& text) {
    requireMainActor();
    PlatformBinding::platform().accessibility().postApplicationNotification(
        kAccessibilityAnnouncementRequestedNotification,
        {{kAccessibilityAnnouncementKey, text}, {kAccessibilityPriorityKey, kAccessibilityPriorityMedium}});
}

}  // namespace vell
