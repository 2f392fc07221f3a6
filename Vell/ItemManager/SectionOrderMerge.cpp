/*
 * Takes the entries under a trigger's control out of a saved section order. Trigger identifiers
 * are first reduced to the live base forms they name, then each list is copied without the entries
 * that match a trigger directly or share such a base.
 */
#include "Vell/ItemManager/SectionOrderMerge.h"

#include "Vell/Items/InstanceSuffix.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>

namespace vell {

namespace {

std::optional<std::string> nonNegativeInstanceStem(std::string_view identifier) {
    const auto suffix = splitInstanceSuffix(identifier);
    // Only the first character of the index text is looked at: "-1" gives no stem, "0" and "12"
    // do.
    if (!suffix || suffix->indexText.empty() || !std::isdigit(static_cast<unsigned char>(suffix->indexText[0]))) {
        return std::nullopt;
    }
    return std::string(suffix->stem);
}

}  // namespace

std::optional<std::string> liveBaseOf(std::string_view identifier,
                                      const std::unordered_set<std::string>& liveBaseIdentifiers) {
    // The whole identifier goes first, so a live base that itself ends in an index is not cut down
    // to its stem.
    if (liveBaseIdentifiers.contains(std::string(identifier))) return std::string(identifier);
    auto stem = nonNegativeInstanceStem(identifier);
    if (stem && liveBaseIdentifiers.contains(*stem)) return stem;
    return std::nullopt;
}

SectionOrder savedOrderRespectingTriggers(const SectionOrder& order, const std::set<std::string>& triggerIdentifiers,
                                          const std::unordered_set<std::string>& liveBaseIdentifiers,
                                          const std::set<std::string>& liveIdentifiers) {
    if (triggerIdentifiers.empty()) return order;
    std::set<std::string> triggerBases;
    for (const auto& identifier : triggerIdentifiers) {
        if (auto base = liveBaseOf(identifier, liveBaseIdentifiers)) triggerBases.insert(std::move(*base));
    }
    const auto isTriggerControlled = [&](const std::string& entry) {
        if (triggerIdentifiers.contains(entry)) return true;
        // An entry that is not live goes by exact match alone. With base S live and a trigger
        // naming instance 1 of S, a live entry for instance 2 is dropped too, while one that is
        // not live stays.
        if (!liveIdentifiers.contains(entry)) return false;
        const auto base = liveBaseOf(entry, liveBaseIdentifiers);
        return base && triggerBases.contains(*base);
    };
    SectionOrder filtered;
    for (const auto& [section, identifiers] : order) {
        // Made before the filter, so a section that loses all its entries keeps its key with an
        // empty list.
        auto& kept = filtered[section];
        std::copy_if(identifiers.begin(), identifiers.end(), std::back_inserter(kept),
                     [&](const std::string& entry) { return !isTriggerControlled(entry); });
    }
    return filtered;
}

}  // namespace vell
