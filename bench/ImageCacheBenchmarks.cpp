#include "Platform/Graphics/CGImage.h"
#include "Vell/Foundation/ImageRedraw.h"
#include "bench/ItemComposite.h"

#include <benchmark/benchmark.h>

namespace vell {
namespace {

using bench::kCompositeHeight;
using bench::kCompositeWindows;
using bench::kCompositeWindowWidth;

// What the image cache does with a section's composite: each item's picture cropped out, at its unrounded
// rectangle, and redrawn into a bitmap of its own. Its floor is BM_CorvinCopyOfTheFrameBytes, a copy of as many
// bytes; the goal is at least half of that bandwidth.
void BM_ImageCacheCropAndRedrawComposite(benchmark::State& state) {
    const auto composite = bench::compositeOfItems();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int window = 0; window < kCompositeWindows; ++window) {
            const auto crop = composite->cropping(
                makeRect(window * kCompositeWindowWidth + 0.25, 0, kCompositeWindowWidth - 0.5, kCompositeHeight));
            const auto picture = redrawnInBitmap(crop);
            bytes += picture->data().size();
            benchmark::DoNotOptimize(picture->data().data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ImageCacheCropAndRedrawComposite);

}  // namespace
}  // namespace vell
