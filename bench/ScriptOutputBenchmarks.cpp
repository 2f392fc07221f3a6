// What searching a trigger script's output costs: the accumulator fed 16 MiB of text in the 16 KiB chunks a pipe
// hands it, with five expected outputs, beside ICU's collation-based string search run once over the same text in
// one piece, case-insensitively (the plain way, which needs the whole output at hand). The accumulator reports the
// growth of the process's peak memory while it runs, which its cap and search tail keep bounded: its chunks are made
// as they are fed, so nothing else of the stream is held.
#include "Vell/Automation/ScriptOutputAccumulator.h"

#include <benchmark/benchmark.h>
#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/unistr.h>

#include <sys/resource.h>

#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace vell {
namespace {

constexpr std::size_t kStreamSize = 16 * 1024 * 1024;
constexpr std::size_t kChunkSize = 16 * 1024;
const std::set<std::string> kExpectedOutputs = {"ready", "Connected to VPN", "état: prêt", "ERROR 42", "done."};

// The chunk at `index` of a stream of words, the last expected output only at its very end.
std::string chunkOfText(std::size_t index) {
    static const std::array<std::string, 8> kWords = {"alpha ", "Beta ", "gamma\n", "déjà ", "vu ", "42 ", "état ", "x "};
    std::mt19937 random(static_cast<unsigned>(index));
    std::string chunk;
    while (chunk.size() < kChunkSize) chunk += kWords[random() % kWords.size()];
    chunk.resize(kChunkSize);
    if ((index + 1) * kChunkSize >= kStreamSize) chunk.replace(kChunkSize - 5, 5, "done.");
    return chunk;
}

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_AccumulatorOverChunks(benchmark::State& state) {
    const long peakBefore = peakResidentKiB();
    std::size_t matched = 0;
    for (auto _ : state) {
        ScriptOutputAccumulator accumulator(kExpectedOutputs);
        for (std::size_t index = 0; index * kChunkSize < kStreamSize; ++index) {
            state.PauseTiming();
            const std::string chunk = chunkOfText(index);
            state.ResumeTiming();
            accumulator.append(chunk);
        }
        matched = accumulator.matchedExpectedOutputs().size();
    }
    state.counters["matched"] = static_cast<double>(matched);
    state.counters["peak_growth_KiB"] = static_cast<double>(peakResidentKiB() - peakBefore);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamSize));
}
BENCHMARK(BM_AccumulatorOverChunks)->Unit(benchmark::kMillisecond);

void BM_IcuStringSearchInOnePiece(benchmark::State& state) {
    std::string text;
    for (std::size_t index = 0; index * kChunkSize < kStreamSize; ++index) text += chunkOfText(index);
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    collator->setStrength(icu::Collator::SECONDARY);
    std::size_t matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const std::string& expected : kExpectedOutputs) {
            icu::StringSearch search(icu::UnicodeString::fromUTF8(expected), unicode,
                                     static_cast<icu::RuleBasedCollator*>(collator.get()), nullptr, status);
            if (search.first(status) != USEARCH_DONE) ++matched;
        }
    }
    state.counters["matched"] = static_cast<double>(matched);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamSize));
}
BENCHMARK(BM_IcuStringSearchInOnePiece)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vell
