#include "Shared/Messages/CorvinFrameLayout.h"
#include "Vell/ImageCache/ImageCacheFile.h"
#include "fuzz/Support/FuzzInput.h"

#include <chrono>
#include <cmath>

// The image cache's file as a new process reads it: the JSON, its shape, the age, then every member's key, Base64
// and PNG. Text that is no JSON fails with the reader's own error, never another; every picture that decodes is
// within a capture-service frame's size, has a finite scale above 0 and has every pixel read, so that an image
// reaching past its pixels stops the sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vell;
    std::optional<ImageCacheFile::Document> document;
    try {
        document = ImageCacheFile::parse(fuzz::textOf(data, size));
    } catch (const ImageCacheFile::SyntaxError&) {
        return 0;
    }
    if (!document) return 0;
    const WallInstant now{std::chrono::seconds(1'800'000'000)};
    fuzz::require(!ImageCacheFile::wholeSeconds(ImageCacheFile::age(*document, now)).empty(), "an age is said");
    for (const auto& [tag, picture] : ImageCacheFile::decodePictures(*document)) {
        fuzz::require(picture.cgImage != nullptr, "a decoded member has its picture");
        const CGImage& image = *picture.cgImage;
        fuzz::require(image.width() <= Corvin::kMaxFrameSide && image.height() <= Corvin::kMaxFrameSide,
                      "no picture beyond a frame's side");
        fuzz::require(std::isfinite(picture.scale) && picture.scale > 0, "the scale is finite and above 0");
        fuzz::require(!tag.windowID, "a tag read back has no window");
        double sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) sum += image.pixel(x, y).alpha;
        }
        fuzz::require(sum >= 0, "alpha is never negative");
    }
    return 0;
}
