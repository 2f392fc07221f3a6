// The stored source-process seeds as bytes: they load as seeds or as none, and what loads stores and loads again
// as the same windows.
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Items/SourcePIDSeed.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

namespace {

// The key the seeds are stored under (SourcePIDSeed+Store.cpp).
constexpr std::string_view kSeedsKey = "MenuBarItemManager.sourcePIDSeeds";

std::vector<SourcePIDSeed> inWindowOrder(const SourcePIDSeedsByWindow& seeds) {
    std::vector<SourcePIDSeed> ordered;
    for (const auto& [window, seed] : seeds) ordered.push_back(seed);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.windowID < b.windowID; });
    return ordered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::fuzzPreferences();
    static UserDefaults defaults("com.example.fuzz.seeds");
    defaults.set(kSeedsKey, PlistData(data, data + size));
    const std::vector<SourcePIDSeed> loaded = inWindowOrder(SourcePIDSeed::loadPersistedSeeds(defaults));
    SourcePIDSeed::persistSeeds(loaded, defaults);
    const std::vector<SourcePIDSeed> again = inWindowOrder(SourcePIDSeed::loadPersistedSeeds(defaults));
    fuzz::require(again.size() == loaded.size(), "stored seeds load again");
    for (std::size_t index = 0; index < loaded.size(); ++index) {
        fuzz::require(again[index].windowID == loaded[index].windowID, "stored seeds keep their windows");
    }
    return 0;
}
