#pragma once

#include "Vell/ItemManager/SectionOrder.h"

#include <set>
#include <string>

namespace vell {

// The order with every identifier whose namespace (the text before the first colon) has an alias rewritten to
// the aliased namespace, the rest kept; an identifier without a colon becomes the alias itself.
SectionOrder canonicalizedSectionOrder(const SectionOrder& order);

// The order with the entries that can never match a live item removed, each list keeping its order and every
// key kept: identifiers not in canonical form, the application's own entries other than its control items and
// spacers, clone windows, empty, malformed or shadowed Control Center entries, entries filed under a display
// name of Control Center (`controlCenterDisplayNames`) or a namespace with whitespace that stand for something
// listed elsewhere (a generic "Item-N" title only when listed under a namespace without whitespace), titles that only repeat their namespace, and any entry whose normalised identifier an
// earlier entry already claims: in its own list, or in an earlier one of visible, hidden, always-hidden.
SectionOrder profileItemIdentifiers(const SectionOrder& order, const std::set<std::string>& controlCenterDisplayNames);

}  // namespace vell
