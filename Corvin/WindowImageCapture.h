#pragma once

#include "Corvin/SkyLightAPI.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <cstdint>
#include <vector>

namespace vell::Corvin {

// One composite image of a list of windows through the private framework's image function, with bounds that fit
// the windows. Logs through the window-server wrappers' category.
class WindowImageCapture {
public:
    WindowImageCapture(SkyLightAPI& skyLight, DiagLog bridgingLog);

    // Null when the function is not available, the list is empty or no image came back; each logged.
    ImageRef captureWindowsImage(const std::vector<WindowID>& windowIDs, std::uint32_t option) const;

private:
    SkyLightAPI& skyLight_;
    const DiagLog diagLog_;
};

}  // namespace vell::Corvin
