#pragma once

#include "Shared/WindowServer/UUID.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

namespace vell {

// Where a group comes from: the automatic group of one namespace, or the stored group with a UUID.
class MenuBarItemGroupOrigin {
public:
    static MenuBarItemGroupOrigin automatic(MenuBarItemTag::Namespace space) {
        return MenuBarItemGroupOrigin(Value(std::in_place_index<0>, std::move(space)));
    }
    static MenuBarItemGroupOrigin user(UUID id) { return MenuBarItemGroupOrigin(Value(std::in_place_index<1>, id)); }

    // None for a stored group's origin.
    const MenuBarItemTag::Namespace* automaticNamespace() const { return std::get_if<0>(&value_); }
    // None for an automatic group's origin.
    const UUID* userGroupID() const { return std::get_if<1>(&value_); }

    // The group's stable key in lists: "automatic:" and the namespace text, or "group:" and the upper-case UUID.
    std::string identifier() const;

    bool operator==(const MenuBarItemGroupOrigin&) const = default;
    std::size_t hash() const;

private:
    using Value = std::variant<MenuBarItemTag::Namespace, UUID>;
    explicit MenuBarItemGroupOrigin(Value value) : value_(std::move(value)) {}
    Value value_;
};

}  // namespace vell

template <>
struct std::hash<vell::MenuBarItemGroupOrigin> {
    std::size_t operator()(const vell::MenuBarItemGroupOrigin& origin) const noexcept { return origin.hash(); }
};
