// The update feed as bytes, as a check reads it: it either fails with the feed's own error or gives releases that
// each have a version, and choosing among them never fails.
#include "Platform/Updates/UpdateFeed.h"
#include "Platform/Updates/UpdateSelection.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    std::vector<UpdateItem> items;
    try {
        items = parseUpdateFeed(document);
    } catch (const UpdateFeedError&) {
        return 0;
    }
    for (const UpdateItem& item : items) {
        if (item.version.empty() || item.displayVersion.empty()) std::abort();
    }
    const auto best = bestUpdate(items, "100", {"beta", "alpha"}, "26.0");
    if (best && compareVersions(best->version, "100") <= 0) std::abort();
    return 0;
}
