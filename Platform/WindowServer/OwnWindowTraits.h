#pragma once

#include "Platform/WindowServer/WindowLevel.h"

#include <cstdint>

namespace vell {

// The bits of a window's collection behaviour, numbered as AppKit numbers them.
namespace collectionBehaviors {
// The window is on every Space.
inline constexpr std::uint64_t canJoinAllSpaces = 1;
// The window moves to the active Space when its application is made active.
inline constexpr std::uint64_t moveToActiveSpace = 2;
// The window stays where it is while Mission Control arranges the others.
inline constexpr std::uint64_t stationary = 16;
// The window is left out of the cycling through an application's windows.
inline constexpr std::uint64_t ignoresCycle = 64;
// The window may stand beside a full-screen window on its Space.
inline constexpr std::uint64_t fullScreenAuxiliary = 256;
// The window cannot be made full screen.
inline constexpr std::uint64_t fullScreenNone = 512;
}  // namespace collectionBehaviors

// The farthest the window server blurs behind a window, in points.
inline constexpr double kLargestBackgroundBlurRadius = 100;
// The largest corner radius a window is ordered in with, in points.
inline constexpr double kLargestCornerRadius = 100;

// What the window server keeps of one of the application's own windows beside its title and frame: the level it
// stacks at, whether the mouse passes through it to what lies behind, whether a click in it leaves the active
// application active, as one in a non-activating panel does, how it goes with the Spaces (collectionBehaviors),
// whether the window server draws its edge and shadow around it (hasShadow), and how far, in points, it blurs what
// lies behind the window before drawing it there, as behind a material (0: not at all, up to
// kLargestBackgroundBlurRadius).
struct OwnWindowTraits {
    WindowLevel level = windowLevels::normal;
    bool ignoresMouseEvents = false;
    bool preventsActivation = false;
    std::uint64_t collectionBehavior = 0;
    bool hasShadow = false;
    double backgroundBlurRadius = 0;
    // How far in, in points, the window server rounds the window's corners: its pixels, edge and shadow follow the
    // curve, as a Mac rounds its menus and windows; 0 for square ones.
    double cornerRadius = 0;

    bool operator==(const OwnWindowTraits&) const = default;
};

}  // namespace vell
