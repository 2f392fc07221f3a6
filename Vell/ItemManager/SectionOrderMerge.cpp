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
    if (!suffix || suffix->indexText.empty() || !std::isdigit(static_cast<unsigned char>(suffix->indexText[0]))) {
        return std::nullopt;
    }
    return std::string(suffix->stem);
}

bool belongsToLiveItem(const std::string& entry, const std::vector<std::string>& result,
                       const std::set<std::string>& recordedIdentifiers, const std::set<std::string>& recordedBases) {
    if (std::find(result.begin(), result.end(), entry) != result.end()) return true;
    if (recordedBases.contains(entry) || recordedIdentifiers.contains(entry)) return true;
    const auto stem = nonNegativeInstanceStem(entry);
    return stem && recordedIdentifiers.contains(*stem);
}

// Where a retained entry goes: before the first later saved entry present, else after the nearest earlier one.
std::size_t retainedInsertionIndex(const std::vector<std::string>& result, const std::vector<std::string>& saved,
                                   std::size_t savedIndex) {
    for (std::size_t later = savedIndex + 1; later < saved.size(); ++later) {
        const auto found = std::find(result.begin(), result.end(), saved[later]);
        if (found != result.end()) return static_cast<std::size_t>(found - result.begin());
    }
    for (std::size_t earlier = savedIndex; earlier-- > 0;) {
        const auto found = std::find(result.begin(), result.end(), saved[earlier]);
        if (found != result.end()) return static_cast<std::size_t>(found - result.begin()) + 1;
    }
    return result.size();
}

}  // namespace

std::set<std::string> identifiersAwaitingReturn(const PendingReturnDestinations& returnDestinations,
                                                const std::map<std::string, std::string>& pendingRelocations,
                                                std::string_view waitPrefix) {
    std::set<std::string> identifiers;
    for (const auto& [identifier, destination] : returnDestinations) identifiers.insert(identifier);
    for (const auto& [identifier, value] : pendingRelocations) {
        if (value.starts_with(waitPrefix)) identifiers.insert(identifier);
    }
    return identifiers;
}

std::vector<std::string> mergeRetainedEntries(const std::vector<std::string>& live,
                                              const std::vector<std::string>& saved,
                                              const std::set<std::string>& recordedIdentifiers,
                                              const std::set<std::string>& recordedBases) {
    std::vector<std::string> result = live;
    for (std::size_t index = 0; index < saved.size(); ++index) {
        if (belongsToLiveItem(saved[index], result, recordedIdentifiers, recordedBases)) continue;
        const std::size_t at = retainedInsertionIndex(result, saved, index);
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(at), saved[index]);
    }
    return result;
}

std::optional<std::string> liveBaseOf(std::string_view identifier,
                                      const std::unordered_set<std::string>& liveBaseIdentifiers) {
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
        if (!liveIdentifiers.contains(entry)) return false;
        const auto base = liveBaseOf(entry, liveBaseIdentifiers);
        return base && triggerBases.contains(*base);
    };
    SectionOrder filtered;
    for (const auto& [section, identifiers] : order) {
        auto& kept = filtered[section];
        std::copy_if(identifiers.begin(), identifiers.end(), std::back_inserter(kept),
                     [&](const std::string& entry) { return !isTriggerControlled(entry); });
    }
    return filtered;
}

}  // namespace vell
