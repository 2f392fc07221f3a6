#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Platform/Workspace/Workspace.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The title rules and the pairing the source-process scan uses besides geometry. A marker is a menu-bar window
// whose title looks like a bundle identifier (it has a dot); an icon is a window the earlier phases left
// unattributed. When exactly one icon and one marker share a width, the icon belongs to the application the
// marker stands for. Pure functions of their arguments and of the running applications they look up.
namespace vell::Pellis::MarkerPairResolver {

struct Marker {
    WindowID windowID = 0;
    Size size;
    std::string title;
    std::optional<ProcessID> owningPID;  // the window owner's process, when it is a running application
    bool operator==(const Marker&) const = default;
};

struct UnresolvedIcon {
    WindowID windowID = 0;
    std::optional<std::string> title;
    Size size;
    bool operator==(const UnresolvedIcon&) const = default;
};

struct Resolution {
    WindowID iconWindowID = 0;
    ProcessID resolvedPID = 0;
    WindowID markerWindowID = 0;
    std::string markerTitle;
    bool operator==(const Resolution&) const = default;
};

// One menu-bar window as marker selection reads it.
struct WindowRecord {
    WindowID windowID = 0;
    std::optional<std::string> title;
    Size size;
    std::optional<ProcessID> owningPID;
};

// A window of Control Center at one of its generic slots: its whole title is "Item-" and decimal digits.
bool isControlCenterSlot(const std::optional<std::string>& bundleIdentifier, const std::optional<std::string>& title,
                         std::string_view controlCenterBundleIdentifier);

// Whether the title names the application: its last component alone ("Notes" names "a.b.notes"), or three
// or more components that share at least the first two with the identifier and then either end, or go on with
// components one of which begins the other. Letter case does not count; empty components name nothing.
bool titleNamesBundle(const std::optional<std::string>& title, std::string_view bundleIdentifier);

// The process of the first running application with the bundle identifier (letter case counts); none when no
// application has it.
std::optional<ProcessID> processWithBundleIdentifier(Workspace& workspace, std::string_view bundleIdentifier);

// The records, in order, whose title has a dot, does not begin with the control-item prefix and is not the own
// bundle identifier.
std::vector<Marker> markers(std::span<const WindowRecord> records, std::string_view controlItemPrefix,
                            std::string_view ownBundleIdentifier);

// Each icon without a dot in its title whose exact width no other such icon shares, paired with the one marker
// of that width (never the icon's own window): it goes to the marker's owner, else to the first running
// application whose bundle identifier is the marker's title, unless that is Control Center or the own
// application. In the order of the icons.
std::vector<Resolution> resolve(std::span<const UnresolvedIcon> icons, std::span<const Marker> markers,
                                std::string_view ownBundleIdentifier, std::string_view controlCenterBundleIdentifier,
                                Workspace& workspace);

}  // namespace vell::Pellis::MarkerPairResolver
