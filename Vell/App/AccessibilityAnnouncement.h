#pragma once

#include <string>

namespace vell {

class Accessibility;

// The notification and user-information keys of an announcement request, as assistive applications know them.
inline constexpr char kAccessibilityAnnouncementRequestedNotification[] = "AXAnnouncementRequested";
inline constexpr char kAccessibilityAnnouncementKey[] = "AXAnnouncementKey";
inline constexpr char kAccessibilityPriorityKey[] = "AXPriorityKey";
// The medium priority: spoken after what is being spoken now.
inline constexpr int kAccessibilityPriorityMedium = 50;

// Asks screen readers to speak the text at the medium priority, posted of the application's own accessibility
// object. Main thread.
void postAccessibilityAnnouncement(Accessibility& accessibility, const std::string& text);

}  // namespace vell
