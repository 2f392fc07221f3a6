#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/Defaults.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vell {

// Which identifiers of the saved layouts no longer name an item on the menu bar. For each identifier an apply
// planned to place, it counts the consecutive applies that found no item for it, and retires it at the tenth;
// retired identifiers are left out of the saved section order before a layout is built. An apply in which more
// than a quarter of the planned identifiers found no item says more about the moment than about the identifiers,
// and is not counted. Counts are keyed by normalised identifier and last across launches of one build.
// Lives on the main thread; every change of the counts is written to the settings before the call returns.
class StaleIdentifierLedger {
public:
    // Normalised identifier → consecutive counted applies in which it was planned and found no item.
    using MissCounts = std::map<std::string, std::int64_t, std::less<>>;
    // Section key → the identifier texts of the section, in order.
    using SectionOrder = std::map<std::string, std::vector<std::string>>;

    // Loads the counts stored for this build, or drops the stored counts when they were stored by another build.
    explicit StaleIdentifierLedger(UserDefaults& defaults = Defaults::store(), const Bundle& bundle = Bundle::main(),
                                   DiagLog log = DiagLog("StaleIdentifierLedger"));
    StaleIdentifierLedger(const StaleIdentifierLedger&) = delete;
    StaleIdentifierLedger& operator=(const StaleIdentifierLedger&) = delete;

    // One apply: the identifier texts it planned to place and those that matched a current item. Answers the
    // normalised identifiers this call retired. Identifiers whose owner is known only by a UUID are never counted.
    std::set<std::string> recordApply(const std::set<std::string>& planned, const std::set<std::string>& matched);
    // The order without retired identifiers, the rest kept in order; the order itself when nothing is retired.
    SectionOrder removingRetired(const SectionOrder& order) const;

    const MissCounts& missCounts() const { return missCounts_; }
    // Replaces the counts; `persist` stores them.
    void setMissCounts(MissCounts missCounts);
    // Writes the counts and the build they belong to.
    void persist();

private:
    // StaleIdentifierLedger+Persistence.cpp
    void loadPersisted();

    UserDefaults& defaults_;
    const std::string buildText_;
    const DiagLog log_;
    MissCounts missCounts_;
};

}  // namespace vell
