/*
 * Posts one announcement notification through the given accessibility object, with the text and
 * the medium priority as its user information, after requiring the main thread.
 */
#include "Vell/App/AccessibilityAnnouncement.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Concurrency/MainActor.h"

namespace vell {

void postAccessibilityAnnouncement(Accessibility& accessibility, const std::string& text) {
    requireMainActor();
    accessibility.postApplicationNotification(
        kAccessibilityAnnouncementRequestedNotification,
        {{kAccessibilityAnnouncementKey, text}, {kAccessibilityPriorityKey, kAccessibilityPriorityMedium}});
}

}  // namespace vell
