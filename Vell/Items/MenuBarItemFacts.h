#pragma once

#include "Platform/Workspace/RunningApplication.h"
#include "Shared/WindowServer/UUID.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vell {

// A running application with the bundle identifier its items are named by: its own, else that of its bundle on
// disk, through the alias table.
struct ItemApplication {
    RunningApplication running;
    std::optional<std::string> bundleIdentifier;
};

// What one reading settled about one item window, before its item is built: a plain record filled by the
// resolution pass (MenuBarItemResolution.h), so that building the item reads nothing.
struct MenuBarItemFacts {
    WindowInfo window;
    // The application owning the window; none when no running application has its process.
    std::optional<ItemApplication> owner;
    // The window is one of the application's own dividers.
    bool isOwnControlItem = false;
    std::optional<ProcessID> sourcePID;
    // The application of `sourcePID`; none when it does not run.
    std::optional<ItemApplication> source;
    // Set by the pass for every window that needs it (`needsNamespaceUUID()`).
    std::optional<UUID> namespaceUUID;
    std::int64_t instanceIndex = 0;

    // Whether nothing but a UUID kept for the window can name it: neither its own divider, nor a running source
    // or owning application, nor an owner name.
    bool needsNamespaceUUID() const;
    // The first that applies: the application's own for its dividers; the source application's; the owning
    // application's (its bundle identifier, else the window's owner name, else its name); the owner name of a
    // window without application; the UUID kept for the window.
    MenuBarItemTag::Namespace itemNamespace() const;
    // The namespace, the window's title (or empty), its identifier and the instance index.
    MenuBarItemTag tag() const;
};

}  // namespace vell
