/*
 * Counts, by normalised identifier, the applies in a row that missed it, and filters those that
 * reached the threshold out of a section order. recordApply discards samples with too many misses,
 * then clears the matched identifiers, raises the unmatched ones and persists if anything changed.
 * removingRetired only reads the same counts, so an identifier stays retired until a match erases
 * its entry or the counts are replaced or dropped.
 */
#include "Vell/Items/StaleIdentifierLedger.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <algorithm>
#include <iterator>
#include <ranges>

namespace vell {

namespace {

constexpr std::int64_t kRetirementThreshold = 10;
// The largest share of unmatched planned identifiers for which an apply is counted; written into its log line as
// it stands here.
constexpr double kSampleCeiling = 0.25;
constexpr std::string_view kSampleCeilingText = "0.25";

bool isRetired(std::int64_t count) { return count >= kRetirementThreshold; }

// The namespace part of an identifier: its first non-empty part between colons.
std::string_view namespacePart(std::string_view identifier) {
    // Empty parts are skipped, so "::a:b" gives "a". The result is a view into the argument and
    // must not outlive it.
    for (const auto part : std::views::split(identifier, ':')) {
        if (!part.empty()) return std::string_view(part.begin(), part.end());
    }
    return {};
}

// Items of an owner known only by a UUID get a fresh UUID at every launch: their identifiers say nothing over time.
bool isCounted(std::string_view identifier) { return !identifier.empty() && !UUID::parse(namespacePart(identifier)); }

std::set<std::string> unmatchedOf(const std::set<std::string>& planned, const std::set<std::string>& matched) {
    std::set<std::string> unmatched;
    // set_difference needs both inputs sorted alike, which the sets guarantee; matched identifiers
    // that were not planned have no effect.
    std::ranges::set_difference(planned, matched, std::inserter(unmatched, unmatched.end()));
    return unmatched;
}

}  // namespace

std::set<std::string> StaleIdentifierLedger::recordApply(const std::set<std::string>& planned,
                                                         const std::set<std::string>& matched) {
    requireMainActor();
    if (planned.empty()) return {};
    const std::set<std::string> unmatched = unmatchedOf(planned, matched);
    // Two misses out of eight are exactly 0.25 and count; three out of eight are 0.375 and are
    // discarded. A discarded sample does not clear the counts of matched identifiers either.
    if (static_cast<double>(unmatched.size()) / static_cast<double>(planned.size()) > kSampleCeiling) {
        log_.debug("Discarding sample: " + std::to_string(unmatched.size()) + "/" + std::to_string(planned.size()) +
                   " planned identifiers unmatched, above the " + std::string(kSampleCeilingText) + " ceiling");
        return {};
    }

    bool changed = false;
    for (const std::string& identifier : matched) {
        // Erasing ends the run of misses and also brings back a retired identifier.
        changed |= missCounts_.erase(MenuBarItemTag::normalizedIdentifier(identifier)) > 0;
    }
    std::set<std::string> retired;
    for (const std::string& identifier : unmatched) {
        if (!isCounted(identifier)) continue;
        std::string key = MenuBarItemTag::normalizedIdentifier(identifier);
        // A new key starts at zero, so its first miss makes it 1.
        std::int64_t& count = missCounts_[key];
        // A retired count stays at the threshold, so the identifier is reported only by the call
        // that took it from 9 to 10, and further misses cause no write.
        if (isRetired(count)) continue;
        ++count;
        changed = true;
        if (isRetired(count)) retired.insert(std::move(key));
    }
    if (changed) persist();
    for (const std::string& key : retired) {
        log_.info("Retiring " + key + ": unmatched by " + std::to_string(kRetirementThreshold) +
                  " consecutive applies");
    }
    return retired;
}

StaleIdentifierLedger::SectionOrder StaleIdentifierLedger::removingRetired(const SectionOrder& order) const {
    requireMainActor();
    const bool anyRetired = std::ranges::any_of(missCounts_, [](const auto& entry) { return isRetired(entry.second); });
    if (!anyRetired) return order;
    const auto isKept = [this](const std::string& identifier) {
        const auto count = missCounts_.find(MenuBarItemTag::normalizedIdentifier(identifier));
        return count == missCounts_.end() || !isRetired(count->second);
    };
    SectionOrder kept;
    for (const auto& [section, identifiers] : order) {
        // Creates the section before filtering, so one that loses all its identifiers stays in the
        // order as an empty section.
        auto& keptIdentifiers = kept[section];
        std::ranges::copy_if(identifiers, std::back_inserter(keptIdentifiers), isKept);
    }
    return kept;
}

void StaleIdentifierLedger::setMissCounts(MissCounts missCounts) {
    requireMainActor();
    missCounts_ = std::move(missCounts);
}

}  // namespace vell
