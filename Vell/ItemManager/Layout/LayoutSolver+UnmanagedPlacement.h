#pragma once

#include "Vell/ItemManager/Layout/NewItemsPlacement.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vell::LayoutSolver {

// Where an item the layout does not name goes: its place in its section's saved order, its section's default
// place for new items, or beside an anchor item.
struct UnmanagedPlacement {
    struct Saved {
        MenuBarSectionName section;
        int index;
        bool operator==(const Saved&) const = default;
    };
    struct NewItemDefault {
        MenuBarSectionName section;
        bool operator==(const NewItemDefault&) const = default;
    };
    struct NewItemAnchored {
        MenuBarSectionName section;
        std::string anchorUID;
        NewItemsPlacement::Relation relation;
        bool operator==(const NewItemAnchored&) const = default;
    };

    static UnmanagedPlacement saved(MenuBarSectionName section, int index) { return {Saved{section, index}}; }
    static UnmanagedPlacement newItemDefault(MenuBarSectionName section) { return {NewItemDefault{section}}; }
    static UnmanagedPlacement newItemAnchored(MenuBarSectionName section, std::string anchorUID,
                                              NewItemsPlacement::Relation relation) {
        return {NewItemAnchored{section, std::move(anchorUID), relation}};
    }

    MenuBarSectionName section() const;
    // As the layout apply logs it: "saved(section=hidden section, index=3)" and the like.
    std::string description() const;

    std::variant<Saved, NewItemDefault, NewItemAnchored> kind;
    bool operator==(const UnmanagedPlacement&) const = default;
};

// The placement's text, "<no placement returned>" for none.
std::string placementDescription(const std::optional<UnmanagedPlacement>& placement);

}  // namespace vell::LayoutSolver
