#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

namespace vell {

// The identity of one row of the search list: a section's heading, or one menu-bar item with the window the row
// knows it by. Items are equal when their tags are (MenuBarItemTag's equality) and their windows are both absent
// or equal; a heading never equals an item.
class MenuBarSearchItemID {
public:
    struct Item {
        MenuBarItemTag tag;
        std::optional<WindowID> windowID;
    };

    static MenuBarSearchItemID header(MenuBarSectionName section) { return MenuBarSearchItemID(section); }
    static MenuBarSearchItemID item(MenuBarItemTag tag, std::optional<WindowID> windowID = std::nullopt) {
        return MenuBarSearchItemID(Item{std::move(tag), windowID});
    }

    const MenuBarSectionName* headerSection() const { return std::get_if<MenuBarSectionName>(&value_); }
    const Item* itemRow() const { return std::get_if<Item>(&value_); }

    bool operator==(const MenuBarSearchItemID& other) const;
    std::size_t hash() const;

private:
    using Value = std::variant<MenuBarSectionName, Item>;
    explicit MenuBarSearchItemID(Value value) : value_(std::move(value)) {}

    Value value_;
};

}  // namespace vell

template <>
struct std::hash<vell::MenuBarSearchItemID> {
    std::size_t operator()(const vell::MenuBarSearchItemID& id) const noexcept { return id.hash(); }
};
