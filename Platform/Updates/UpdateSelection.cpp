/*
 * Decides which release of a feed to offer, if any. bestUpdate passes once over the items, drops
 * those that do not fit and keeps the newest, using compareVersions for builds and system versions
 * alike. compareVersions splits both texts with partsOf and stops at the first pair of parts that
 * comparePart finds different.
 */
#include "Platform/Updates/UpdateSelection.h"

#include <algorithm>

namespace vell {

namespace {

// "1.2-3" gives "1", "2" and "3"; an empty text gives one empty part. The views point into the
// caller's text.
std::vector<std::string_view> partsOf(std::string_view version) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= version.size()) {
        const auto end = std::min(version.find_first_of(".-", start), version.size());
        parts.push_back(version.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool isNumber(std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
}

int comparePart(std::string_view left, std::string_view right) {
    if (isNumber(left) && isNumber(right)) {
        // Without leading zeros the longer number is the larger, so numbers of any length compare
        // without overflow: "010" becomes "10" and beats "9".
        left.remove_prefix(std::min(left.find_first_not_of('0'), left.size()));
        right.remove_prefix(std::min(right.find_first_not_of('0'), right.size()));
        if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
    }
    const int order = left.compare(right);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

int compareVersions(std::string_view left, std::string_view right) {
    const auto leftParts = partsOf(left);
    const auto rightParts = partsOf(right);
    for (std::size_t index = 0; index < std::min(leftParts.size(), rightParts.size()); ++index) {
        if (const int order = comparePart(leftParts[index], rightParts[index])) return order;
    }
    if (leftParts.size() == rightParts.size()) return 0;
    return leftParts.size() < rightParts.size() ? -1 : 1;
}

std::optional<UpdateItem> bestUpdate(const std::vector<UpdateItem>& items, std::string_view currentVersion,
                                     const std::set<std::string>& allowedChannels, std::string_view systemVersion) {
    std::optional<UpdateItem> best;
    for (const UpdateItem& item : items) {
        if (compareVersions(item.version, currentVersion) <= 0) continue;
        if (item.channel && !allowedChannels.contains(*item.channel)) continue;
        if (item.minimumSystemVersion && compareVersions(*item.minimumSystemVersion, systemVersion) > 0) continue;
        // Strictly newer, so of two equal versions the one earlier in the feed stays.
        if (!best || compareVersions(item.version, best->version) > 0) best = item;
    }
    return best;
}

}  // namespace vell
