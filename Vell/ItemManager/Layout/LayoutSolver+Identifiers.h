#pragma once

#include "Vell/ItemManager/Layout/SectionOrder.h"

#include <set>
#include <string>
#include <string_view>

namespace vell::LayoutSolver {

// The parts of an item identifier ("namespace:title", and ":index" for an instance above 0).
//
// The text before the first colon; the whole identifier when it has none.
std::string identifierNamespace(std::string_view identifier);
// The text after the first colon; empty when there is none.
std::string identifierTitle(std::string_view identifier);
// The title without a trailing colon and decimal integer.
std::string identifierBaseTitle(std::string_view identifier);
// The identifier with its namespace rewritten through the namespace aliases; unchanged without an alias.
std::string canonicalIdentifier(std::string_view identifier);

// The order with every identifier canonical; keys, list lengths and order kept.
SectionOrder canonicalizedSectionOrder(const SectionOrder& sectionOrder);

// Predicates of the filter below, on one identifier.
//
// The application's own namespace, and neither a spacer nor one of its control items.
bool isOwnNonControlItemIdentifier(std::string_view identifier);
// A non-empty base title that, canonically, repeats the namespace.
bool titleNamesNamespace(std::string_view identifier);
// A namespace that is a name rather than a bundle identifier: it holds whitespace or is one of `excluding`.
bool hasProvisionalNamespace(std::string_view identifier, const std::set<std::string>& excluding);
// An empty title, or a colon and digits only.
bool hasEmptySlotTitle(std::string_view identifier);

// The order reduced to the identifiers a layout may manage, every key kept, each list in input order. Dropped:
// Control Center modules under another namespace; Control Center entries whose title another namespace's regular
// entry has, or that are empty slots; entries filed under a name (`excluding`, the running Control Center's
// display names, or a namespace with whitespace) that stand for something else; the application's own items other
// than its control items and spacers; clone windows; titles that repeat their namespace; and repeats. Across
// visible, hidden and always-hidden, in this order, an entry whose normalised identifier any earlier entry had
// (also a dropped one) is a repeat; in other lists only an exact repeat of a kept entry is.
SectionOrder profileItemIdentifiers(const SectionOrder& sectionOrder, const std::set<std::string>& excluding);

}  // namespace vell::LayoutSolver
