#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/RetainedImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <cstdint>
#include <vector>

// The window server's private framework, SkyLight, as far as the capture service uses it. The framework is not
// linked: the service opens it at run time and looks the function up by its name.

extern "C" {

// One image of exactly the listed windows as the window server composes them, over `bounds` (global points) or,
// for the null rectangle, over the union of the windows, at their display's scale. `windows` is the array
// Bridging::makeWindowIDArray makes; `options` are the window-image option bits. The image belongs to the caller
// (adoptImage); null when none could be made.
vell::RetainedImageRef SLWindowListCreateImageFromArray(vell::Rect bounds, const std::vector<vell::WindowID>* windows,
                                                        std::uint32_t options);
}

namespace vell {

inline constexpr const char* kWindowListImageSymbol = "SLWindowListCreateImageFromArray";
using WindowListImageFunction = decltype(&SLWindowListCreateImageFromArray);

}  // namespace vell
