#pragma once

#include <cstdint>

namespace vell {

// What the system hides or dims while the active application presents (NSApplicationPresentationOptions); only
// the bits this system reads are named.
using PresentationOptions = std::uint64_t;

namespace presentationOptions {
inline constexpr PresentationOptions autoHideDock = 1;
inline constexpr PresentationOptions hideDock = 2;
inline constexpr PresentationOptions autoHideMenuBar = 4;
inline constexpr PresentationOptions hideMenuBar = 8;
}  // namespace presentationOptions

}  // namespace vell
