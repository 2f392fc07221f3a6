/*
 * Tests identifiers by prefix; the colon belongs to it, so namespace "a.b" matches "a.b:x" but not
 * "a.bc:x".
 */
#include "Vell/ItemManager/Cache/KnownItemNamespace.h"

#include <algorithm>

namespace vell {

bool hasKnownItemOfNamespace(const std::set<std::string>& knownIdentifiers, std::string_view namespaceText) {
    const std::string prefix = std::string(namespaceText) + ":";
    return std::ranges::any_of(knownIdentifiers,
                               [&](const std::string& identifier) { return identifier.starts_with(prefix); });
}

}  // namespace vell
