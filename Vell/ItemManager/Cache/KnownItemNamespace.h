#pragma once

#include <set>
#include <string>
#include <string_view>

namespace vell {

// Whether a known item's identifier has the namespace text `namespaceText` (it begins with it and a colon).
bool hasKnownItemOfNamespace(const std::set<std::string>& knownIdentifiers, std::string_view namespaceText);

}  // namespace vell
