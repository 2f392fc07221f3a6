/*
 * Holds the ejected items' identifiers in one observed property, through which each change goes so
 * that observers hear of it.
 */
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vell {

const ObservedProperty<std::set<std::string>>& NotchOverflowEjections::identifiers() const {
    requireMainActor();
    return identifiers_;
}

void NotchOverflowEjections::recordEjection(const std::string& identifier) {
    requireMainActor();
    identifiers_.modify([&](std::set<std::string>& ejected) { ejected.insert(identifier); });
}

void NotchOverflowEjections::recordPlannedEjections(std::set<std::string> identifiers) {
    requireMainActor();
    identifiers_.set(std::move(identifiers));
}

void NotchOverflowEjections::clear() {
    requireMainActor();
    identifiers_.set({});
}

void NotchOverflowEjections::keepOnly(const std::set<std::string>& stillHidden) {
    requireMainActor();
    std::set<std::string> kept;
    // Both inputs must be sorted alike, which std::set ensures. From ejected {a, b} and still
    // hidden {b, c} only b stays; c was never ejected and is not added.
    std::ranges::set_intersection(identifiers_.get(), stillHidden, std::inserter(kept, kept.end()));
    identifiers_.set(std::move(kept));
}

}  // namespace vell
