#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Graphics/CGImage.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <cstdint>
#include <functional>

namespace vell {

// One captured picture of an item and the pixels per point of the display it was taken on; its size in points
// is its pixel size divided by the scale. Two are equal when they hold the very same image at the same scale.
struct CapturedImage {
    ImageRef cgImage;
    double scale = 1;

    bool operator==(const CapturedImage&) const = default;
};

// The failures counted for an item whose capture keeps failing, with the wall-clock time of the latest.
struct FailedCapture {
    MenuBarItemTag tag;
    std::int64_t failureCount = 0;
    WallInstant lastFailureTime;

    bool operator==(const FailedCapture&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::CapturedImage> {
    std::size_t operator()(const vell::CapturedImage& image) const noexcept {
        return std::hash<const vell::CGImage*>()(image.cgImage.get()) ^ (std::hash<double>()(image.scale) << 1);
    }
};
