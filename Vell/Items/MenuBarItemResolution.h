#pragma once

#include "Platform/Workspace/Workspace.h"
#include "Vell/Items/MenuBarItemFacts.h"
#include "Vell/Items/SourceProcessIdentity.h"
#include "Vell/Items/WindowNamespaceUUIDs.h"

#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace vell {

struct MenuBarItem;

// One reading's resolution of item windows into the facts their items are built from: each window's owner
// application, source process and source application, its UUID namespace when it needs one, and its instance
// index. Each distinct process is read from the workspace once for the whole pass, its bundle on disk at most
// once. Lives for one pass; main actor.
//
// Typical use:
//     auto resolution = reader.resolution();
//     auto facts = resolution.factsOf(windows);
//     for (...) resolution.setSource(facts[i], sourcePID);
//     resolution.settleNamespaceUUIDs(facts);
//     MenuBarItemResolution::assignInstanceIndices(facts);
//     auto items = MenuBarItemResolution::items(facts);
class MenuBarItemResolution {
public:
    MenuBarItemResolution(Workspace& workspace, WindowNamespaceUUIDs& namespaceUUIDs);

    // The facts of each window with its owner application; the application's own dividers get the application
    // itself as their source.
    std::vector<MenuBarItemFacts> factsOf(std::span<const WindowInfo> windows);
    // Gives the window its source process, with that process's application.
    void setSource(MenuBarItemFacts& facts, std::optional<ProcessID> sourcePID);
    // What the workspace says of a process, for the seed checks.
    std::optional<SourceProcessIdentity> identity(ProcessID pid);

    // The one step that writes the UUID store: each window that needs a UUID namespace gets the one it was given
    // before, else a new one that it keeps from now on.
    void settleNamespaceUUIDs(std::span<MenuBarItemFacts> facts);

    // Windows sharing a namespace and a title get instance indices 1, 2, … in the order of their window
    // identifiers, the first keeping 0 (MenuBarItemResolution+InstanceIndices.cpp).
    static void assignInstanceIndices(std::span<MenuBarItemFacts> facts);
    // One item per window, in order.
    static std::vector<MenuBarItem> items(std::span<const MenuBarItemFacts> facts);

private:
    const std::optional<ItemApplication>& application(ProcessID pid);

    Workspace& workspace_;
    WindowNamespaceUUIDs& namespaceUUIDs_;
    std::unordered_map<ProcessID, std::optional<ItemApplication>> applications_;
};

}  // namespace vell
