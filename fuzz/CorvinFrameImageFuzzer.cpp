#include "Vell/ImageCache/CaptureServiceFrameImage.h"
#include "Vell/Items/CorvinFramePlausibility.h"
#include "fuzz/Support/FuzzInput.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

// Reads the next field of the input, zero once the input runs out.
template <class Field>
Field take(std::span<const std::uint8_t>& input) {
    Field field{};
    const std::size_t count = std::min(sizeof(Field), input.size());
    std::memcpy(&field, input.data(), count);
    input = input.subspan(count);
    return field;
}

}  // namespace

// A frame the capture service sent, as the application makes an image of it: width, height and bytes per row as
// 64-bit integers, the scale as a double, then the pixels. The decoding of the message itself has a fuzzer of its
// own; this one reaches every size the numbers can claim. Every byte of a made image is read, so that an image
// reaching past its pixels stops the sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vell;
    std::span<const std::uint8_t> input = fuzz::bytesOf(data, size);
    Corvin::Frame frame;
    frame.windowID = 1;
    frame.width = take<std::int64_t>(input);
    frame.height = take<std::int64_t>(input);
    frame.bytesPerRow = take<std::int64_t>(input);
    frame.scale = take<double>(input);
    frame.pixels.assign(input.begin(), input.end());
    const bool plausible = Corvin::isPlausibleFrame(frame);

    const ImageRef image = imageOfFrame(frame);
    fuzz::require((image != nullptr) == plausible, "exactly the frames within the limits make an image");
    if (!image) return 0;
    fuzz::require(image->width() == frame.width && image->height() == frame.height, "the image has the frame's size");
    double sum = 0;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) sum += image->pixel(x, y).alpha;
    }
    fuzz::require(sum >= 0, "alpha is never negative");
    return 0;
}
