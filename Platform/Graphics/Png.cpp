#include "Platform/Graphics/Png.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace vell {

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, ContextDeleter>;

void check(int result, const char* step) {
    if (result != 0) throw std::runtime_error(std::string(step) + ": " + spng_strerror(result));
}

std::uint8_t unpremultiplied(double component, double alpha) {
    return static_cast<std::uint8_t>(std::lround(alpha > 0 ? std::min(255.0, component * 255 / alpha) : 0));
}

std::vector<std::uint8_t> straightRGBA(const CGImage& image) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Pixel pixel = image.pixel(x, y);
            rgba.push_back(unpremultiplied(pixel.red, pixel.alpha));
            rgba.push_back(unpremultiplied(pixel.green, pixel.alpha));
            rgba.push_back(unpremultiplied(pixel.blue, pixel.alpha));
            rgba.push_back(static_cast<std::uint8_t>(std::lround(pixel.alpha)));
        }
    }
    return rgba;
}

// 72 points to the inch and 0.0254 m to the inch: what a resolution in pixels per metre means in points.
constexpr double kPointsPerInch = 72;
constexpr double kMetresPerInch = 0.0254;

spng_phys resolutionOf(int pixelWidth, int pixelHeight, Size pointSize) {
    const auto pixelsPerMetre = [](int pixels, double points) {
        const double perMetre = std::round(pixels / points * kPointsPerInch / kMetresPerInch);
        if (!std::isfinite(points) || points <= 0 || !(perMetre >= 0 && perMetre <= 2147483647.0)) {
            throw std::runtime_error("PNG resolution: no finite point size above 0");
        }
        return static_cast<std::uint32_t>(perMetre);
    };
    return spng_phys{pixelsPerMetre(pixelWidth, pointSize.width), pixelsPerMetre(pixelHeight, pointSize.height), 1};
}

// Whole dots per inch, as image readers report a resolution, then points.
double pointsAt(std::uint32_t pixels, std::uint32_t pixelsPerMetre) {
    const double dotsPerInch = std::round(pixelsPerMetre * kMetresPerInch);
    return dotsPerInch > 0 ? pixels * kPointsPerInch / dotsPerInch : 0;
}

// How hard the encoder works: as small as it can for PNG data that is kept, or fast for a picture written to be
// looked at, such as a whole display, which encodes about nine times faster unfiltered at the lowest level.
enum class Compression { small, fast };

std::vector<std::uint8_t> encodeRGBA(int width, int height, std::span<const std::uint8_t> rgba,
                                     std::optional<Size> pointSize, Compression compression) {
    SpngContext context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) throw std::runtime_error("cannot make a PNG encoder");
    check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), "PNG encoder");
    if (compression == Compression::fast) {
        check(spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, 1), "PNG compression");
        check(spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE), "PNG filter");
    }
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    check(spng_set_ihdr(context.get(), &header), "PNG header");
    if (pointSize) {
        spng_phys resolution = resolutionOf(width, height, *pointSize);
        check(spng_set_phys(context.get(), &resolution), "PNG resolution");
    }
    check(spng_encode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
          "PNG encoding");
    std::size_t size = 0;
    int error = 0;
    std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(context.get(), &size, &error), &std::free);
    check(error, "PNG buffer");
    const auto* bytes = static_cast<const std::uint8_t*>(png.get());
    return {bytes, bytes + size};
}

}  // namespace

std::vector<std::uint8_t> encodePng(const CGImage& image, std::optional<Size> pointSize) {
    return encodeRGBA(image.width(), image.height(), straightRGBA(image), pointSize, Compression::small);
}

void writePng(const std::filesystem::path& file, const CGImage& image) {
    writeRGBAPng(file, image.width(), image.height(), straightRGBA(image));
}

void writeRGBAPng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba) {
    const std::vector<std::uint8_t> png = encodeRGBA(width, height, rgba, std::nullopt, Compression::fast);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

DecodedPng decodePng(std::span<const std::uint8_t> bytes, const PngLimits& limits) {
    SpngContext context(spng_ctx_new(0));
    if (!context) throw std::runtime_error("cannot make a PNG decoder");
    check(spng_set_png_buffer(context.get(), bytes.data(), bytes.size()), "PNG input");
    check(spng_set_image_limits(context.get(), limits.maxSide, limits.maxSide), "PNG limits");
    // Text and profile chunks are inflated into memory too: none may take more than the pixels may.
    const std::size_t chunkLimit = std::min<std::size_t>(limits.maxDecodedBytes, 2147483647u);
    check(spng_set_chunk_limits(context.get(), chunkLimit, limits.maxDecodedBytes), "PNG limits");
    spng_ihdr header{};
    check(spng_get_ihdr(context.get(), &header), "PNG header");
    std::size_t size = 0;
    check(spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size), "PNG size");
    if (size > limits.maxDecodedBytes) throw std::runtime_error("PNG size: more pixels than accepted");
    std::vector<std::uint8_t> rgba(size);
    check(spng_decode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS), "PNG decoding");
    // Through a pointer rather than the vector's operator[]: a display's snapshot is fifteen million pixels.
    std::uint8_t* const end = rgba.data() + rgba.size() / 4 * 4;
    for (std::uint8_t* pixel = rgba.data(); pixel != end; pixel += 4) {
        const unsigned alpha = pixel[3];
        if (alpha == 255) continue;
        // Rounded to the nearest: a product over 255 never falls on a half.
        for (int channel = 0; channel < 3; ++channel) {
            pixel[channel] = static_cast<std::uint8_t>((pixel[channel] * alpha + 127) / 255);
        }
    }
    Size pointSize{static_cast<double>(header.width), static_cast<double>(header.height)};
    spng_phys resolution{};
    if (spng_get_phys(context.get(), &resolution) == 0 && resolution.unit_specifier == 1) {
        pointSize = {pointsAt(header.width, resolution.ppu_x), pointsAt(header.height, resolution.ppu_y)};
    }
    const ImageFormat format{static_cast<int>(header.width),
                             static_cast<int>(header.height),
                             8,
                             32,
                             static_cast<std::size_t>(header.width) * 4,
                             ColorSpace::sRGB,
                             kPremultipliedLast32Big};
    auto image = CGImage::create(format, std::move(rgba));
    if (!image) throw std::runtime_error("PNG has no pixels");
    return DecodedPng{std::move(image), pointSize};
}

ImageRef readPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    // Read in blocks, not byte by byte (a snapshot's megabytes took longer to read than to decode), and without
    // asking the size first, which a file that cannot seek does not have.
    std::vector<std::uint8_t> encoded;
    std::array<char, 1 << 16> block;
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
        encoded.insert(encoded.end(), block.data(), block.data() + in.gcount());
    }
    if (in.bad()) throw std::runtime_error("cannot read " + file.string());
    return decodePng(encoded).image;
}

}  // namespace vell
