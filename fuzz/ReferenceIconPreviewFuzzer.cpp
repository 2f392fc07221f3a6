#include "Shared/Messages/CorvinFrameLayout.h"
#include "Vell/UI/Triggers/ReferenceIconPreview.h"
#include "fuzz/Support/FuzzInput.h"

// A stored image-change condition's reference bytes, as the image editor decodes them for its preview: any bytes
// end in no picture or in one no larger than a captured frame, never in a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vell;
    const std::optional<QImage> picture = referenceIconPreview(fuzz::bytesOf(data, size));
    if (!picture) return 0;
    fuzz::require(!picture->isNull(), "a picture that draws");
    fuzz::require(picture->width() <= Corvin::kMaxFrameSide && picture->height() <= Corvin::kMaxFrameSide,
                  "no side past a frame's");
    fuzz::require(static_cast<std::int64_t>(picture->width()) * picture->height() * 4 <= Corvin::kMaxFramePixelBytes,
                  "no more pixels than a frame's");
    return 0;
}
