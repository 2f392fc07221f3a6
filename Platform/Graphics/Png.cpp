#include "Platform/Graphics/Png.h"

#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

}  // namespace

void writePng(const std::filesystem::path& file, const CGImage& image) {
    writeRGBAPng(file, image.width(), image.height(), straightRGBA(image));
}

void writeRGBAPng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba) {
    SpngContext context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) throw std::runtime_error("cannot make a PNG encoder");
    check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), "PNG encoder");
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    check(spng_set_ihdr(context.get(), &header), "PNG header");
    check(spng_encode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
          "PNG encoding");
    std::size_t size = 0;
    int error = 0;
    std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(context.get(), &size, &error), &std::free);
    check(error, "PNG buffer");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(png.get()), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

ImageRef readPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    const std::vector<char> encoded{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SpngContext context(spng_ctx_new(0));
    if (!context) throw std::runtime_error("cannot make a PNG decoder");
    check(spng_set_png_buffer(context.get(), encoded.data(), encoded.size()), "PNG input");
    spng_ihdr header{};
    check(spng_get_ihdr(context.get(), &header), "PNG header");
    std::size_t size = 0;
    check(spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size), "PNG size");
    std::vector<std::uint8_t> rgba(size);
    check(spng_decode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS), "PNG decoding");
    for (std::size_t offset = 0; offset + 3 < rgba.size(); offset += 4) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            rgba[offset + channel] =
                static_cast<std::uint8_t>(std::lround(rgba[offset + channel] * rgba[offset + 3] / 255.0));
        }
    }
    const ImageFormat format{static_cast<int>(header.width),
                             static_cast<int>(header.height),
                             8,
                             32,
                             static_cast<std::size_t>(header.width) * 4,
                             ColorSpace::sRGB,
                             kPremultipliedLast32Big};
    auto image = CGImage::create(format, std::move(rgba));
    if (!image) throw std::runtime_error("PNG has no pixels: " + file.string());
    return image;
}

}  // namespace vell
