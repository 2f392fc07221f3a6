/*
 * Gives a namespace its text and its hash, and holds the constants for the owners that the code
 * names directly. Both functions follow the active alternative of the variant, and the order of
 * Kind must match the order of the variant's types because kind() casts the index.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include "Shared/WindowServer/HashCombine.h"
#include "Vell/Items/OwnBundleIdentifier.h"
#include "Vell/Items/SystemNamespaceNames.h"

namespace vell {

namespace {

using Namespace = MenuBarItemTag::Namespace;

Namespace stringNamespace(std::string_view text) { return Namespace::string(std::string(text)); }

}  // namespace

std::string Namespace::description() const {
    switch (kind()) {
        case Kind::string: return *stringValue();
        case Kind::uuid: return uuidValue()->string();
        // A string namespace whose text is "null" reads the same here, yet the two compare
        // unequal.
        case Kind::null: return "null";
    }
    return "null";
}

std::size_t Namespace::hash() const {
    // Starting from the index keeps the kind in the hash; for a null namespace it is the whole
    // hash.
    std::size_t seed = value_.index();
    if (const auto* text = stringValue()) hashCombine(seed, *text);
    if (const auto* uuid = uuidValue()) hashCombine(seed, *uuid);
    return seed;
}

const Namespace& Namespace::ownApp() {
    // Built on the first call, then shared by reference for the life of the process.
    static const Namespace value = stringNamespace(bundleIdentifier());
    return value;
}

const Namespace& Namespace::controlCenter() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::controlCenter);
    return value;
}

const Namespace& Namespace::systemUIServer() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::systemUIServer);
    return value;
}

const Namespace& Namespace::textInputMenuAgent() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::textInputMenuAgent);
    return value;
}

const Namespace& Namespace::weatherMenu() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::weatherMenu);
    return value;
}

const Namespace& Namespace::passwordsMenuBarExtra() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::passwordsMenuBarExtra);
    return value;
}

}  // namespace vell
