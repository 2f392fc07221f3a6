#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/ItemManager/Layout/PendingLedger.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// The pending-relocation value of an item waiting for its application to relaunch:
// "waitForRelaunch:" WINDOW ":" SECTION [":" SECONDS since 1970].
struct WaitForRelaunchMarker {
    static constexpr std::string_view prefix = "waitForRelaunch:";

    WindowID windowID = 0;
    MenuBarSectionName section = MenuBarSectionName::hidden;
    std::optional<std::chrono::sys_seconds> date;

    bool operator==(const WaitForRelaunchMarker&) const = default;

    // With all three parts; the seconds truncated toward zero.
    static std::string make(WindowID windowID, MenuBarSectionName section, WallInstant date);
    // None unless the text is a marker; an empty or non-numeric third part, or a date beyond the wall clock's
    // reach, only leaves the date out.
    static std::optional<WaitForRelaunchMarker> parse(std::string_view text);
};

// A pending-relocation value read as a marker, else as exactly a section key; none for anything else.
std::optional<PendingLedger::PendingEntry> pendingEntry(std::string tagIdentifier, std::string_view value);

}  // namespace vell
