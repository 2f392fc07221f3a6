#include "Vell/UI/Triggers/ReferenceIconPreview.h"

#include "Platform/AppKit/QtImage.h"
#include "Platform/Graphics/Png.h"
#include "Shared/Messages/CorvinFrameLayout.h"

#include <stdexcept>

namespace vell {

namespace {
// A reference is a captured frame of one item, so no larger than a frame the capture service may send.
const PngLimits kReferenceLimits{static_cast<std::uint32_t>(Corvin::kMaxFrameSide),
                                 static_cast<std::size_t>(Corvin::kMaxFramePixelBytes)};
}  // namespace

std::optional<QImage> referenceIconPreview(std::span<const std::uint8_t> bytes) {
    try {
        const DecodedPng png = decodePng(bytes, kReferenceLimits);
        QImage picture = qImageOf(*png.image);
        if (picture.isNull()) return std::nullopt;
        return picture;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace vell
