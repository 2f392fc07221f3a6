/*
 * Encodes an image to PNG in memory with libspng, then writes the finished bytes to the file in
 * one go. Each libspng result goes through check, which turns a non-zero code into an exception
 * naming the step.
 */
#include "Simulator/Tool/PngWriter.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace vell::sim {

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

void check(int result, const char* step) {
    if (result != 0) throw std::runtime_error(std::string(step) + ": " + spng_strerror(result));
}

}  // namespace

void writePng(const std::filesystem::path& file, const ItemImage& image) {
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) throw std::runtime_error("cannot make a PNG encoder");
    // Must be set before encoding, or there is no buffer to fetch afterwards.
    check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), "PNG encoder");
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(image.width);
    header.height = static_cast<std::uint32_t>(image.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    check(spng_set_ihdr(context.get(), &header), "PNG header");
    // SPNG_FMT_PNG takes the pixels in the header's layout, four bytes each, so a 2 by 3 image
    // needs 24 bytes.
    check(spng_encode_image(context.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
          "PNG encoding");
    std::size_t size = 0;
    int error = 0;
    // The caller owns this buffer and must release it with free, not delete.
    std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(context.get(), &size, &error), &std::free);
    check(error, "PNG buffer");
    // Opened only after encoding succeeds, so a failed encoding does not truncate an existing
    // file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(png.get()), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace vell::sim
