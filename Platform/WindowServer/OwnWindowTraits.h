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

// What the window server keeps of one of the application's own windows beside its title and frame: the level it
// stacks at, whether the mouse passes through it to what lies behind, whether a click in it leaves the active
// application active, as one in a non-activating panel does, and how it goes with the Spaces (collectionBehaviors).
struct OwnWindowTraits {
    WindowLevel level = windowLevels::normal;
    bool ignoresMouseEvents = false;
    bool preventsActivation = false;
    std::uint64_t collectionBehavior = 0;

    bool operator==(const OwnWindowTraits&) const = default;
};

}  // namespace vell
