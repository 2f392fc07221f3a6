/*
 * Asks the private image function for one picture of several windows and logs how it went. The
 * function pointer, the window array and the returned image are checked in turn, and the first one
 * missing ends the capture with null.
 */
#include "Corvin/WindowImageCapture.h"

#include "Platform/Geometry/RectOperations.h"
#include "Platform/Graphics/RetainedImage.h"
#include "Shared/WindowServer/Bridging.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <span>

namespace vell::Corvin {

namespace {

// The nil-image warning names no more windows than this.
constexpr std::size_t kWindowsNamedInWarning = 5;

}  // namespace

WindowImageCapture::WindowImageCapture(SkyLightAPI& skyLight, DiagLog bridgingLog)
    : skyLight_(skyLight), diagLog_(std::move(bridgingLog)) {}

ImageRef WindowImageCapture::captureWindowsImage(const std::vector<WindowID>& windowIDs, std::uint32_t option) const {
    const auto createImage = skyLight_.imageFunction();
    if (!createImage) {
        diagLog_.error(fmt::format("captureWindowsImage: SkyLight API not available ({} not found)",
                                   kWindowListImageSymbol));
        return nullptr;
    }
    // Kept in a local because the image call below is handed a pointer into it.
    const auto windows = Bridging::makeWindowIDArray(windowIDs);
    const auto count = windowIDs.size();
    if (!windows) {
        diagLog_.warning(fmt::format("captureWindowsImage: createCGWindowArray returned nil for {} window IDs", count));
        return nullptr;
    }
    diagLog_.debug(fmt::format("captureWindowsImage: using SkyLight API, bounds=null (auto), windowCount={}, options={}",
                               count, option));
    // Null bounds let the window server fit the image to the windows, which is why BatchCapture
    // compares the width with its own union. Adopting takes over the reference the call returns,
    // so no further release is needed here.
    auto image = adoptImage(createImage(kNullRect, &*windows, option));
    if (!image) {
        // The smaller count keeps the span inside the list: 3 windows name all 3, 12 name the
        // first 5.
        const std::span named(windowIDs.data(), std::min(count, kWindowsNamedInWarning));
        diagLog_.warning(fmt::format("captureWindowsImage: {} returned nil for {} windows (IDs: [{}])",
                                     kWindowListImageSymbol, count, fmt::join(named, ", ")));
        return nullptr;
    }
    diagLog_.debug(fmt::format("captureWindowsImage: captured {} windows → {}×{}px", count, image->width(),
                               image->height()));
    return image;
}

}  // namespace vell::Corvin
