#include "Corvin/FramePixels.h"
#include "Platform/Graphics/CGImage.h"
#include "bench/ItemComposite.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace vell {
namespace {

using bench::kCompositeHeight;
using bench::kCompositeWindows;
using bench::kCompositeWindowWidth;

// What a batch does with its composite: one frame per window, cropped out and drawn into its own bitmap.
void BM_CorvinCropAndConvertComposite(benchmark::State& state) {
    const auto composite = bench::compositeOfItems();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int window = 0; window < kCompositeWindows; ++window) {
            const auto cropped = composite->cropping(
                makeRect(window * kCompositeWindowWidth, 0, kCompositeWindowWidth, kCompositeHeight));
            const auto pixels = Corvin::makeFramePixels(*cropped);
            bytes += pixels->bytes.size();
            benchmark::DoNotOptimize(pixels->bytes.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CorvinCropAndConvertComposite);

// The floor under it, and under the image cache's crops: copying as many bytes once.
void BM_CorvinCopyOfTheFrameBytes(benchmark::State& state) {
    const std::size_t bytes =
        static_cast<std::size_t>(kCompositeWindows) * kCompositeWindowWidth * kCompositeHeight * 4;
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
