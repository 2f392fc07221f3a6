/*
 * Computes two fingerprints by redrawing an image into a bitmap of known layout and reading its
 * bytes. One compares grey values with their mean, the other feeds each byte to a running hash.
 * Since results are compared with stored ones, a change to a constant, a drawing setting or the
 * byte order here can make an unchanged picture look changed.
 */
#include "Vell/Foundation/ImageHashing.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Graphics/BitmapContext.h"

#include <limits>
#include <numeric>

namespace vell {

namespace {

constexpr int kAverageSide = 8;
constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

class Fnv1a {
public:
    // XOR comes before the multiplication, as FNV-1a has it, and the unsigned product wraps modulo
    // 2^64.
    void add(std::uint8_t byte) { hash_ = (hash_ ^ byte) * kFnvPrime; }
    void addLittleEndian(std::uint64_t value) {
        for (int shift = 0; shift < 64; shift += 8) add(static_cast<std::uint8_t>(value >> shift));
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = kFnvOffsetBasis;
};

// Whether 4 × width × height bytes can be addressed with a signed 64-bit count.
bool isAddressable(std::uint64_t width, std::uint64_t height) {
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Dividing the limit keeps the test itself from overflowing. height must not be 0, which
    // exactImageHash checks first.
    return width <= limit / 4 / height;
}

}  // namespace

std::optional<std::uint64_t> averageImageHash(const CGImage& image) {
    requireMainActor();
    auto context = BitmapContext::create(kAverageSide, kAverageSide, 8, kAverageSide, ColorSpace::deviceGray,
                                         BitmapInfo(AlphaInfo::none, ByteOrder::standard));
    if (!context) return std::nullopt;
    context->setInterpolationQuality(InterpolationQuality::low);
    context->draw(image, makeRect(0, 0, kAverageSide, kAverageSide));
    const auto grey = context->data();
    // The division drops the fraction, and a value equal to the mean sets its bit, so a flat grey
    // image hashes to all ones.
    const std::uint64_t mean = std::accumulate(grey.begin(), grey.end(), std::uint64_t{0}) / grey.size();
    std::uint64_t hash = 0;
    for (std::size_t bit = 0; bit < grey.size(); ++bit) {
        if (grey[bit] >= mean) hash |= std::uint64_t{1} << bit;
    }
    return hash;
}

std::optional<std::uint64_t> exactImageHash(const CGImage& image) {
    requireMainActor();
    const auto width = static_cast<std::uint64_t>(image.width());
    const auto height = static_cast<std::uint64_t>(image.height());
    if (width == 0 || height == 0 || !isAddressable(width, height)) return std::nullopt;
    auto context = BitmapContext::create(image.width(), image.height(), 8, width * 4, ColorSpace::deviceRGB,
                                         kPremultipliedLast32Big);
    if (!context) return std::nullopt;
    context->setInterpolationQuality(InterpolationQuality::none);
    // Copying replaces the bitmap's bytes, alpha included, instead of blending over them.
    context->setBlendMode(BlendMode::copy);
    context->draw(image, makeRect(0, 0, image.width(), image.height()));
    Fnv1a hash;
    hash.addLittleEndian(width);
    hash.addLittleEndian(height);
    for (const std::uint8_t byte : context->data()) hash.add(byte);
    return hash.value();
}

}  // namespace vell
