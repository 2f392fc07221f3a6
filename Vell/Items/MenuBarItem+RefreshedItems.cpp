/*
 * Reads given items again and builds new ones from what it finds. On the main run loop each
 * window's record is read, then the source processes are asked for, and the resolution settles the
 * facts the items are made from. Records, answers and facts are parallel: one position means one
 * window in all three.
 */
#include "Vell/Items/MenuBarItem.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Items/MenuBarItemResolution.h"
#include "Vell/Items/PellisConnection.h"

#include <unordered_map>

namespace vell {

namespace {

std::vector<WindowInfo> freshRecords(std::span<const MenuBarItem> items) {
    const Bridging bridging = Bridging::bound();
    std::vector<WindowInfo> records;
    for (const auto& item : items) {
        const WindowID windowID = item.windowID;
        // One window per call, so a window without a record just drops out and the rest keep their
        // order.
        auto found = WindowInfo::createWindows(bridging, std::span(&windowID, 1));
        if (!found.empty()) records.push_back(std::move(found.front()));
    }
    return records;
}

}  // namespace

Task<std::vector<MenuBarItem>> MenuBarItem::refreshedItems(std::vector<MenuBarItem> items) {
    co_await hopTo(RunLoop::main());
    std::unordered_map<WindowID, std::int64_t> instanceIndices;
    for (const auto& item : items) instanceIndices.emplace(item.windowID, item.tag.instanceIndex);  // the first wins

    const auto records = freshRecords(items);
    if (records.empty()) co_return std::vector<MenuBarItem>();
    auto asking = Pellis::Connection::shared().sourcePIDs(records);
    const auto answers = co_await std::move(asking);

    auto resolution = MenuBarItemResolution::bound();
    auto facts = resolution.factsOf(records);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (!facts[i].isOwnControlItem) resolution.setSource(facts[i], answers[i]);
        // Carried over from the items passed in, not numbered anew, since these may be only some
        // of the items that share a title.
        facts[i].instanceIndex = instanceIndices.at(records[i].windowID);
    }
    resolution.settleNamespaceUUIDs(facts);
    co_return MenuBarItemResolution::items(facts);
}

}  // namespace vell
