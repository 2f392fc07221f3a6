/*
 * Gathers what is known about each window's owner and source into facts, then builds items from
 * them. Owner, source and identity lookups share one cache of applications keyed by process, so a
 * later answer for a process repeats the first. The UUID store is the state that carries
 * namespaces from one pass to the next.
 */
#include "Vell/Items/MenuBarItemResolution.h"

#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/OwnControlItemWindow.h"

#include <unistd.h>

namespace vell {

MenuBarItemResolution::MenuBarItemResolution(Workspace& workspace, WindowNamespaceUUIDs& namespaceUUIDs)
    : workspace_(workspace), namespaceUUIDs_(namespaceUUIDs) {}

std::vector<MenuBarItemFacts> MenuBarItemResolution::factsOf(std::span<const WindowInfo> windows) {
    const ProcessID ownPID = ::getpid();
    std::vector<MenuBarItemFacts> facts;
    facts.reserve(windows.size());
    for (const auto& window : windows) {
        auto& entry = facts.emplace_back();
        entry.window = window;
        entry.owner = application(window.ownerPID);
        const auto owner = entry.owner ? std::optional(entry.owner->running) : std::nullopt;
        entry.isOwnControlItem = isOwnControlItemWindow(window, owner);
        if (entry.isOwnControlItem) setSource(entry, ownPID);
    }
    return facts;
}

void MenuBarItemResolution::setSource(MenuBarItemFacts& facts, std::optional<ProcessID> sourcePID) {
    facts.sourcePID = sourcePID;
    // Passing no process clears both fields; a process the workspace does not know keeps its
    // identifier but has no application.
    facts.source = sourcePID ? application(*sourcePID) : std::nullopt;
}

std::optional<SourceProcessIdentity> MenuBarItemResolution::identity(ProcessID pid) {
    const auto& found = application(pid);
    if (!found) return std::nullopt;
    return SourceProcessIdentity::of(found->running);
}

void MenuBarItemResolution::settleNamespaceUUIDs(std::span<MenuBarItemFacts> facts) {
    for (auto& entry : facts) {
        if (!entry.needsNamespaceUUID()) continue;
        const WindowID windowID = entry.window.windowID;
        // The store is asked before a UUID is made, because a fresh one would give the window a
        // new identity.
        if (const auto stored = namespaceUUIDs_.lookUp(windowID)) {
            entry.namespaceUUID = stored;
            continue;
        }
        entry.namespaceUUID = UUID::random();
        namespaceUUIDs_.store(windowID, *entry.namespaceUUID);
    }
}

std::vector<MenuBarItem> MenuBarItemResolution::items(std::span<const MenuBarItemFacts> facts) {
    std::vector<MenuBarItem> built;
    built.reserve(facts.size());
    for (const auto& entry : facts) built.emplace_back(entry);
    return built;
}

const std::optional<ItemApplication>& MenuBarItemResolution::application(ProcessID pid) {
    // A process that was not found is cached as an empty optional, so it is not looked up again
    // either.
    if (const auto found = applications_.find(pid); found != applications_.end()) return found->second;
    std::optional<ItemApplication> resolved;
    if (auto running = workspace_.runningApplication(pid)) {
        // The identifier has to be read before the next line moves the running application away.
        auto bundleIdentifier = MenuBarItem::bundleIdentifier(*running);
        resolved = ItemApplication{std::move(*running), std::move(bundleIdentifier)};
    }
    // The returned reference stays valid when later processes are added, since unordered_map does
    // not move its elements on rehash.
    return applications_.emplace(pid, std::move(resolved)).first->second;
}

}  // namespace vell
