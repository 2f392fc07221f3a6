#include "Corvin/FramePixels.h"
#include "Platform/Graphics/CGImage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace vell {
namespace {

// The default scenario's composite at scale 2: 25 item windows of 40 points side by side, 37 points high.
constexpr int kWindows = 25;
constexpr int kWindowWidth = 80;
constexpr int kHeight = 74;

ImageRef compositeOfItems() {
    const int width = kWindows * kWindowWidth;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * kHeight * 4);
    for (std::size_t index = 0; index < bytes.size(); ++index) bytes[index] = static_cast<std::uint8_t>(index * 7);
    for (std::size_t alpha = 3; alpha < bytes.size(); alpha += 4) bytes[alpha] = 255;
    const ImageFormat format{width, kHeight, 8, 32, static_cast<std::size_t>(width) * 4, ColorSpace::sRGB,
                             kPremultipliedFirst32Little};
    return CGImage::create(format, std::move(bytes));
}

// What a batch does with its composite: one frame per window, cropped out and drawn into its own bitmap.
void BM_CorvinCropAndConvertComposite(benchmark::State& state) {
    const auto composite = compositeOfItems();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int window = 0; window < kWindows; ++window) {
            const auto cropped = composite->cropping(makeRect(window * kWindowWidth, 0, kWindowWidth, kHeight));
            const auto pixels = Corvin::makeFramePixels(*cropped);
            bytes += pixels->bytes.size();
            benchmark::DoNotOptimize(pixels->bytes.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CorvinCropAndConvertComposite);

// The floor under it: copying as many bytes once.
void BM_CorvinCopyOfTheFrameBytes(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(kWindows) * kWindowWidth * kHeight * 4;
    const std::vector<std::uint8_t> source(bytes, 1);
    std::vector<std::uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CorvinCopyOfTheFrameBytes);

// The one composite read to its end: wholly transparent, 4 MiB.
void BM_CorvinIsBlankOfATransparentFourMebibytes(benchmark::State& state) {
    constexpr std::int64_t kSide = 1024;
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSide * kSide * 4), 0);
    for (auto _ : state) benchmark::DoNotOptimize(Corvin::isBlank(pixels, kSide, kSide, kSide * 4));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(BM_CorvinIsBlankOfATransparentFourMebibytes);

}  // namespace
}  // namespace vell
