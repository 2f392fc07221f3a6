/*
 * Holds what the passes share and builds single items outside a full enumeration. Both ownWindow()
 * forms end in resolved(), which runs the steps of a pass on a list of one window.
 */
#include "Vell/Items/MenuBarItemReader.h"

#include <unistd.h>

namespace vell {

MenuBarItemReader::MenuBarItemReader(Bridging bridging, Workspace& workspace, Pellis::Connection& itemService,
                                     UserDefaults& defaults)
    : bridging_(std::move(bridging)), workspace_(workspace), itemService_(itemService), defaults_(defaults) {}

// Each pass gets a new resolution object but the same namespace store, which is how a UUID given
// to a window carries over to later passes.
MenuBarItemResolution MenuBarItemReader::resolution() { return MenuBarItemResolution(workspace_, namespaceUUIDs_); }

MenuBarItem MenuBarItemReader::resolved(const WindowInfo& windowInfo, std::optional<ProcessID> sourcePID,
                                        std::int64_t instanceIndex) {
    auto resolving = resolution();
    auto facts = resolving.factsOf(std::span(&windowInfo, 1));
    // The source goes in before the UUIDs are settled, because it decides whether the window needs
    // one.
    resolving.setSource(facts.front(), sourcePID);
    resolving.settleNamespaceUUIDs(facts);
    facts.front().instanceIndex = instanceIndex;
    return MenuBarItem(facts.front());
}

std::optional<MenuBarItem> MenuBarItemReader::ownWindow(WindowID windowID) {
    const auto window = WindowInfo::fromWindowID(bridging_, windowID);
    if (!window) return std::nullopt;
    return ownWindow(*window);
}

// The window belongs to this process, so its own PID serves as the source and the item service is
// not asked.
MenuBarItem MenuBarItemReader::ownWindow(const WindowInfo& window) { return resolved(window, getpid()); }

std::optional<ProcessGeneration> MenuBarItemReader::currentControlCenter() const {
    return ProcessGeneration::currentControlCenter(workspace_);
}

}  // namespace vell
