#include "Vell/Items/MenuBarItem.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Items/OwnControlItemWindow.h"
#include "Vell/Items/PellisConnection.h"

#include <unistd.h>

#include <unordered_map>

namespace vell {

namespace {

std::vector<WindowInfo> freshRecords(std::span<const MenuBarItem> items) {
    const Bridging bridging = Bridging::bound();
    std::vector<WindowInfo> records;
    for (const auto& item : items) {
        const WindowID windowID = item.windowID;
        auto found = WindowInfo::createWindows(bridging, std::span(&windowID, 1));
        if (!found.empty()) records.push_back(std::move(found.front()));
    }
    return records;
}

}  // namespace

Task<std::vector<MenuBarItem>> MenuBarItem::refreshedItems(std::vector<MenuBarItem> items) {
    co_await hopTo(RunLoop::main());
    std::unordered_map<WindowID, const MenuBarItem*> byWindow;
    for (const auto& item : items) byWindow.emplace(item.windowID, &item);  // the first item wins

    const auto records = freshRecords(items);
    if (records.empty()) co_return std::vector<MenuBarItem>();
    auto asking = Pellis::Connection::shared().sourcePIDs(records);
    auto answers = co_await std::move(asking);
    if (answers.size() != records.size()) answers.assign(records.size(), std::nullopt);

    const ProcessID ownPID = ::getpid();
    std::vector<MenuBarItem> refreshed;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto known = byWindow.find(records[i].windowID);
        if (known == byWindow.end()) continue;
        const auto sourcePID = isOwnControlItemWindow(records[i]) ? std::optional<ProcessID>(ownPID) : answers[i];
        refreshed.emplace_back(records[i], sourcePID, known->second->tag.instanceIndex);
    }
    co_return refreshed;
}

}  // namespace vell
