/*
 * Reads a placement's common section and turns a placement into log text by visiting whichever of
 * the three kinds it holds.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+UnmanagedPlacement.h"

#include "Platform/Defaults/Overloaded.h"
#include "Vell/ItemManager/Layout/NewItemsPlacementCoding.h"

namespace vell::LayoutSolver {

// One generic lambda serves all kinds, so every alternative of the variant must have a section
// member.
MenuBarSectionName UnmanagedPlacement::section() const {
    return std::visit([](const auto& placement) { return placement.section; }, kind);
}

std::string UnmanagedPlacement::description() const {
    // The parenthesis opened here is closed by each branch below. The explicit this is needed
    // because the local variable hides the method of the same name.
    const std::string section = "(section=" + std::string(logString(this->section()));
    return std::visit(Overloaded{
                          [&](const Saved& saved) {
                              return "saved" + section + ", index=" + std::to_string(saved.index) + ")";
                          },
                          [&](const NewItemDefault&) { return "newItemDefault" + section + ")"; },
                          [&](const NewItemAnchored& anchored) {
                              return "newItemAnchored" + section + ", anchor=" + anchored.anchorUID +
                                     ", relation=" + std::string(rawValue(anchored.relation)) + ")";
                          },
                      },
                      kind);
}

std::string placementDescription(const std::optional<UnmanagedPlacement>& placement) {
    return placement ? placement->description() : "<no placement returned>";
}

}  // namespace vell::LayoutSolver
