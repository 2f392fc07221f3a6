#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vell {

// The facts of the simulated Mac that stay as they are from one event to the next, by how they come to an end.
// As on a Mac, where the screens, the displays and the running applications' records are kept in the process and
// brought up to date by the notifications that change them, they are asked once and kept until then.
enum class KeptFact {
    // The displays: which are active, the main one, their bounds, UUIDs, mirroring and built-in panels.
    displays,
    // The screens as AppKit has them, the active Space and the display whose menu bar is active.
    activeDisplay,
    // The window lists: every window's count, the windows on screen and the menu bar's windows, in stacking order.
    windowList,
    // Each window's level.
    windowLevels,
    // Where the window server presents each window.
    windowFrames,
    // The Spaces each window is on.
    windowSpaces,
    // The running applications, each one's record, the menu bar's owner and whether a process is one.
    applications,
    // The caller's own status items: their lengths, buttons, visibility, windows' frames and whether they show.
    ownStatusItems,
    // Where the pointer is.
    pointer,
    // The system appearance, light or dark.
    appearance,
    // Whether an event or an event source of a kind can be made. Making one holds nothing in the world, so the
    // answer changes only when a fault is armed on it or used up.
    eventMaking,
};

// Whether the fact is kept window by window, so that a notification naming windows ends only those windows'.
bool isKeptByWindow(KeptFact fact);
// The fact a call of the simulated Mac answers, none for a call whose answer is not kept.
std::optional<KeptFact> keptFactOf(std::string_view call);
// The facts a notification of the simulated Mac changes.
std::vector<KeptFact> factsEndedByNotification(std::string_view name);
// The facts the caller's own call changes, forgotten at once: the notification that follows may come after its
// next call.
std::vector<KeptFact> factsEndedByCall(std::string_view call);

}  // namespace vell
