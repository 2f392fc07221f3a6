/*
 * Walks the candidates in the caller's order, so when several qualify the earliest wins.
 */
#include "Vell/Items/NonHostBundleIdentifier.h"

#include "Vell/Items/OwnBundleIdentifier.h"

#include <algorithm>

namespace vell {

std::optional<std::string> nonHostBundleIdentifier(std::span<const std::optional<std::string>> candidates,
                                                   std::span<const std::string_view> hosts) {
    for (const std::optional<std::string>& candidate : candidates) {
        // Absence is tested before the text is read; a bare word such as "Finder" has no full stop
        // and is passed over.
        if (!candidate || candidate->find('.') == std::string::npos) continue;
        if (std::ranges::find(hosts, std::string_view(*candidate)) != hosts.end()) continue;
        if (*candidate == bundleIdentifier()) continue;
        return candidate;
    }
    return std::nullopt;
}

}  // namespace vell
