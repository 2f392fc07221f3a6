#include "Vell/Items/MenuBarItem.h"

#include "Platform/Bundle/Bundle.h"

namespace vell {

namespace {

// Agents and helpers often report no identifier of their own; their bundle on disk still names one.
std::optional<std::string> identifierOfBundleAt(const std::optional<std::string>& bundlePath) {
    if (!bundlePath) return std::nullopt;
    const auto bundle = Bundle::at(*bundlePath);
    if (!bundle) return std::nullopt;
    return bundle->identifier();
}

}  // namespace

std::optional<std::string> MenuBarItem::bundleIdentifier(const RunningApplication& application) {
    auto identifier = application.bundleIdentifier ? application.bundleIdentifier
                                                   : identifierOfBundleAt(application.bundlePath);
    if (!identifier) return std::nullopt;
    const auto& aliases = MenuBarItemTag::namespaceAliases();
    if (const auto alias = aliases.find(*identifier); alias != aliases.end()) return alias->second;
    return identifier;
}

}  // namespace vell
