#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/Items/MenuBarItem.h"

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vell::LayoutSolver {

// Lookups and counts over one enumeration of the bar, in its order, shared by the phases of a layout apply. A
// lookup answers the first item that matches, or none.

// Whether a layout apply or the notch-overflow rebalance may move the item: one that can be hidden or the
// application's own icon, that is movable, and that is none of Control Center's numbered slots (with a known owner
// or without).
bool isEligibleForProfileMove(const MenuBarItem& item);

const MenuBarItem* firstVisibleControlItem(std::span<const MenuBarItem> items);
const MenuBarItem* firstItem(const std::string& identifier, std::span<const MenuBarItem> items);
// Of those with the identifier, the first movable one that is no Control Center slot without a source process.
const MenuBarItem* firstMovableItem(const std::string& identifier, std::span<const MenuBarItem> items);
// Of those with the identifier, the first a layout apply may move.
const MenuBarItem* firstEligibleItem(const std::string& identifier, std::span<const MenuBarItem> items);

// One pair per entry, in the map's order, its value kept and its key canonical; keys that become equal are left
// for the caller to settle.
std::vector<std::pair<std::string, std::string>> canonicalizedIdentifierPairs(
    const std::map<std::string, std::string>& map);
// Each item's bounds.
std::vector<Rect> itemFrames(std::span<const MenuBarItem> items);
// The identifiers before the first that equals `key`; all of them without one.
std::vector<std::string> identifiers(const std::string& key, const std::vector<std::string>& list);

int countOfItemsWithUnresolvedSourcePID(std::span<const MenuBarItem> items);
// The items a layout apply may move, the control items left out.
int countOfEligibleNonControlItems(std::span<const MenuBarItem> items);

// The items from left to right by their left edges; items sharing an edge keep their order.
std::vector<MenuBarItem> sortedLeftToRight(std::vector<MenuBarItem> items);
// The items without the window server's clones of status items, in their order.
std::vector<MenuBarItem> withoutClones(std::vector<MenuBarItem> items);
// Identifier to section key from the pairs; an identifier met twice keeps its first section.
std::map<std::string, std::string> sectionKeysByIdentifier(std::span<const std::pair<std::string, std::string>> pairs);

}  // namespace vell::LayoutSolver
