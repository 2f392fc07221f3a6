/*
 * Rebuilds known items from fresh window records without listing the menu bar again. Items whose
 * windows have gone drop out first, then a single service request covers the remaining records,
 * and the facts take their instance index from the old items instead of being numbered anew.
 */
#include "Vell/Items/MenuBarItemReader.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Items/PellisConnection.h"

#include <unordered_map>

namespace vell {

namespace {

std::vector<WindowInfo> freshRecords(const Bridging& bridging, std::span<const MenuBarItem> items) {
    std::vector<WindowInfo> records;
    for (const auto& item : items) {
        const WindowID windowID = item.windowID;
        // One lookup per window, so a window that has gone yields an empty result and is simply
        // skipped.
        auto found = WindowInfo::createWindows(bridging, std::span(&windowID, 1));
        if (!found.empty()) records.push_back(std::move(found.front()));
    }
    return records;
}

}  // namespace

Task<std::vector<MenuBarItem>> MenuBarItemReader::refreshedItems(std::vector<MenuBarItem> items) {
    co_await hopTo(RunLoop::main());
    std::unordered_map<WindowID, std::int64_t> instanceIndices;
    for (const auto& item : items) instanceIndices.emplace(item.windowID, item.tag.instanceIndex);  // the first wins

    const auto records = freshRecords(bridging_, items);
    if (records.empty()) co_return std::vector<MenuBarItem>();
    auto asking = itemService_.sourcePIDs(records);
    auto answer = co_await std::move(asking);
    // An answer that cannot be paired becomes one absent entry per record, which keeps the
    // indexing below valid.
    const auto answers = Pellis::entriesForWindows(std::move(answer), records.size())
                             .value_or(std::vector<std::optional<ProcessID>>(records.size()));

    auto resolution = this->resolution();
    auto facts = resolution.factsOf(records);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (!facts[i].isOwnControlItem) resolution.setSource(facts[i], answers[i]);
        // Keeping the old number matters when a sibling has gone: the item numbered 1 stays 1 even
        // if 0 no longer exists.
        facts[i].instanceIndex = instanceIndices.at(records[i].windowID);
    }
    resolution.settleNamespaceUUIDs(facts);
    co_return MenuBarItemResolution::items(facts);
}

}  // namespace vell
