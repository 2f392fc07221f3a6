#pragma once

#include "Platform/AppKit/SplitViewItem.h"

namespace vell {

// The identifier of the settings window, whose sidebar must never be collapsed. A window's identifier is its
// top-level widget's object name.
inline constexpr const char* kSettingsWindowIdentifier = "SettingsWindow";

// Makes every split-view item answer whether it may collapse with swizzledCanCollapse. Runs while the
// application finishes launching; only the first call installs, since a second exchange would give the
// platform's answer back. Main thread.
void installSplitViewCollapsePatch();

// Refuses to collapse an item whose view is in the settings window; any other item answers as the platform
// does.
bool swizzledCanCollapse(const SplitViewItem& item);

}  // namespace vell
