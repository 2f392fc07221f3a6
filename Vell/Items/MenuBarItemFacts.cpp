/*
 * Turns the facts gathered about one window into the namespace and the tag its item carries.
 * needsNamespaceUUID() and itemNamespace() test the same sources, so a window for which the first
 * answers true is exactly one that reaches the UUID step of the second. A change to one must be
 * made in the other. The UUID has to be filled in before tag() is called on such a window.
 */
#include "Vell/Items/MenuBarItemFacts.h"

#include <cstdio>
#include <cstdlib>

namespace vell {

namespace {

using Namespace = MenuBarItemTag::Namespace;

// The application's bundle identifier, else `fallbackName`, else its name, else the empty namespace.
Namespace applicationNamespace(const ItemApplication& application,
                               const std::optional<std::string>& fallbackName = std::nullopt) {
    if (application.bundleIdentifier) return Namespace::string(*application.bundleIdentifier);
    if (fallbackName) return Namespace::string(*fallbackName);
    // The workspace reports an application without a name with an empty one.
    if (!application.running.localizedName.empty()) return Namespace::string(application.running.localizedName);
    return Namespace::null();
}

}  // namespace

bool MenuBarItemFacts::needsNamespaceUUID() const {
    return !isOwnControlItem && !(sourcePID && source) && !owner && !window.ownerName;
}

Namespace MenuBarItemFacts::itemNamespace() const {
    if (isOwnControlItem) return Namespace::ownApp();
    // Both parts are needed: a source PID whose application is not running falls through to the
    // owner.
    if (sourcePID && source) return applicationNamespace(*source);
    if (owner) return applicationNamespace(*owner, window.ownerName);
    if (window.ownerName) return Namespace::string(*window.ownerName);
    // Ends the process when the order of the pass was broken, since no name is left to return.
    if (!namespaceUUID) {
        std::fputs("MenuBarItemFacts: a window without a name was built before the pass gave it a UUID\n", stderr);
        std::abort();
    }
    return Namespace::uuid(*namespaceUUID);
}

MenuBarItemTag MenuBarItemFacts::tag() const {
    return MenuBarItemTag{itemNamespace(), window.title.value_or(""), window.windowID, instanceIndex};
}

}  // namespace vell
