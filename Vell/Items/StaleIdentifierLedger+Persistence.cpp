#include "Vell/Items/StaleIdentifierLedger.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/PlistValueConversion.h"
#include "Vell/Foundation/BundleProperties.h"

#include <system_error>

namespace vell {

namespace {

std::string_view countsKey() { return Defaults::rawValue(Defaults::Key::staleIdentifierMissCounts); }
std::string_view countsBuildKey() { return Defaults::rawValue(Defaults::Key::staleIdentifierMissCountsBuild); }

// The stored counts; none when the stored value is not a dictionary of integers.
std::optional<StaleIdentifierLedger::MissCounts> storedMissCounts(const UserDefaults& defaults) {
    const auto stored = defaults.dictionaryValue(countsKey());
    if (!stored) return std::nullopt;
    StaleIdentifierLedger::MissCounts counts;
    for (const auto& [identifier, value] : *stored) {
        const auto count = asInteger(value);
        if (!count) return std::nullopt;
        counts.emplace(identifier, *count);
    }
    return counts;
}

}  // namespace

StaleIdentifierLedger::StaleIdentifierLedger(UserDefaults& defaults, const Bundle& bundle, DiagLog log)
    : defaults_(defaults), buildText_(buildString(bundle).value_or("unknown")), log_(std::move(log)) {
    requireMainActor();
    loadPersisted();
}

void StaleIdentifierLedger::loadPersisted() {
    const auto storedBuild = defaults_.stringValue(countsBuildKey());
    if (storedBuild == buildText_) {
        missCounts_ = storedMissCounts(defaults_).value_or(MissCounts{});
        return;
    }
    missCounts_.clear();
    log_.info("Build changed (" + storedBuild.value_or("none") + " -> " + buildText_ +
              "); dropping stale-identifier counts");
    persist();
}

// A settings file that cannot be written, or an identifier it cannot hold, must not fail the apply that reported
// to the ledger: the counts still hold for this process, and the next change tries again.
void StaleIdentifierLedger::persist() {
    requireMainActor();
    try {
        const bool buildStored = defaults_.set(countsBuildKey(), buildText_);
        PlistDictionary counts;
        for (const auto& [identifier, count] : missCounts_) counts.emplace(identifier, count);
        const bool countsStored =
            counts.empty() ? defaults_.remove(countsKey()) : defaults_.set(countsKey(), std::move(counts));
        if (!buildStored || !countsStored) {
            log_.error("Could not save stale-identifier counts: " + defaults_.writeFailure().value().message);
        }
    } catch (const std::exception& failure) {
        log_.error(std::string("Could not save stale-identifier counts: ") + failure.what());
    }
}

}  // namespace vell
