/*
 * Times saving and loading an image cache file against PNG work alone on the same pixels. One
 * benchmark builds tagged pictures once, then in each iteration encodes them to text, replaces the
 * file, and parses and decodes what it reads back. The other passes the same raw pixels through
 * libspng in memory, with no file, tags or surrounding document. Both make their pixels outside
 * the measured loop and count pictures as items, so their rates compare directly.
 */
#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Graphics/CGImage.h"
#include "Vell/ImageCache/ImageCacheFile.h"

#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace vell {
namespace {

constexpr int kPictureCount = 200;
constexpr int kPictureSide = 48;

// The straight RGBA pixels of one item's picture: a round glyph whose shade tells the pictures apart, on
// transparency, as menu-bar icons are.
std::vector<std::uint8_t> glyphPixels(int index) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < kPictureSide; ++y) {
        for (int x = 0; x < kPictureSide; ++x) {
            const int dx = x - kPictureSide / 2;
            const int dy = y - kPictureSide / 2;
            // The strict comparison leaves the rim out: on the middle row x = 41 gives dx = 17 and
            // is inside, x = 42 gives 18 and is not.
            const bool inside = dx * dx + dy * dy < 18 * 18;
            // 7 and 256 share no factor, so the 200 indices start from 200 different shades; index
            // 40 at x = 0 wraps from 280 to 24.
            const auto shade = static_cast<std::uint8_t>((index * 7 + x) % 256);
            const auto alpha = static_cast<std::uint8_t>(inside ? 255 : 0);
            rgba.insert(rgba.end(), {shade, static_cast<std::uint8_t>(y * 5), 40, alpha});
        }
    }
    return rgba;
}

ImageCacheFile::Pictures cachedPictures() {
    ImageCacheFile::Pictures pictures;
    for (int index = 0; index < kPictureCount; ++index) {
        const ImageFormat format{kPictureSide, kPictureSide, 8, 32, kPictureSide * 4, ColorSpace::sRGB,
                                 kPremultipliedLast32Big};
        std::vector<std::uint8_t> pixels = glyphPixels(index);
        // The index goes into both the namespace and the window number, so no two tags match and
        // every picture keeps an entry of its own.
        const MenuBarItemTag tag{MenuBarItemTag::Namespace::string("com.example.app" + std::to_string(index)), "Item",
                                 static_cast<WindowID>(index + 1), 0};
        pictures.emplace(tag, CapturedImage{CGImage::create(format, std::move(pixels)), 2});
    }
    return pictures;
}

std::string contentsOfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The cache file's whole round: 200 pictures of 48 × 48 pixels at scale 2 encoded, written in place of the earlier
// file, read back and decoded, as a relaunch saves and the new process loads. Its floor is
// BM_ImageCacheFilePngsAlone, libspng encoding and decoding the same pixels; the goal is within 1.5 times of it.
void BM_ImageCacheFileSaveAndLoad(benchmark::State& state) {
    const ImageCacheFile::Pictures pictures = cachedPictures();
    // The process identifier in the name keeps runs going at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vell-bench-image-cache-" + std::to_string(::getpid()));
    const std::filesystem::path file = folder / "imageCache.json";
    for (auto _ : state) {
        const auto text = ImageCacheFile::encode(pictures, WallClock::now());
        replaceFileAtomically(file, *text);
        const auto document = ImageCacheFile::parse(contentsOfFile(file));
        const ImageCacheFile::Pictures loaded = ImageCacheFile::decodePictures(*document);
        // Only the number of pictures is compared, not their pixels; a mismatch marks the run as
        // failed and stops further iterations.
        if (loaded.size() != pictures.size()) state.SkipWithError("pictures lost on the way");
        benchmark::DoNotOptimize(loaded.size());
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kPictureCount);
}
BENCHMARK(BM_ImageCacheFileSaveAndLoad)->Unit(benchmark::kMillisecond);

void BM_ImageCacheFilePngsAlone(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> rgba;
    for (int index = 0; index < kPictureCount; ++index) rgba.push_back(glyphPixels(index));
    for (auto _ : state) {
        for (const std::vector<std::uint8_t>& pixels : rgba) {
            spng_ctx* encoder = spng_ctx_new(SPNG_CTX_ENCODER);
            spng_set_option(encoder, SPNG_ENCODE_TO_BUFFER, 1);
            spng_ihdr header{kPictureSide, kPictureSide, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
            spng_set_ihdr(encoder, &header);
            // SPNG_FMT_PNG says the pixels already have the header's layout, and the finalize flag
            // writes the closing chunk that completes the PNG.
            spng_encode_image(encoder, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
            std::size_t size = 0;
            int error = 0;
            // Taking the buffer passes its ownership from the encoder to the caller, so it must
            // happen before the context is freed, and std::free releases it.
            std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(encoder, &size, &error), &std::free);
            spng_ctx_free(encoder);

            spng_ctx* decoder = spng_ctx_new(0);
            // The decoder reads from this buffer without copying it, so png has to outlive the
            // decoding.
            spng_set_png_buffer(decoder, png.get(), size);
            std::vector<std::uint8_t> decoded(pixels.size());
            spng_decode_image(decoder, decoded.data(), decoded.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
            spng_ctx_free(decoder);
            benchmark::DoNotOptimize(decoded.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictureCount);
}
BENCHMARK(BM_ImageCacheFilePngsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vell
