#pragma once

#include "Vell/ItemManager/ControlItemPair.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// One application's items on the simulated bar, two of them standing in for the dividers, right to left:
// "visible", the hidden divider, "hidden", the always-hidden divider and "far"; items added later without a
// position come in at the left end. They are read as the item manager reads them, the application named as their
// source; items whose names begin "Vell." carry the application's own namespace. Moves are real Command-drags.
class RelocationBarTest : public ItemManagerAppTest {
protected:
    static constexpr std::string_view kHiddenDivider = "Vell.ControlItem.Hidden";
    static constexpr std::string_view kAlwaysHiddenDivider = "Vell.ControlItem.AlwaysHidden";

    RelocationBarTest() {
        const std::vector<std::pair<std::string, double>> bar = {
            {"visible", 10}, {std::string(kHiddenDivider), 20}, {"hidden", 30},
            {std::string(kAlwaysHiddenDivider), 40}, {"far", 50}};
        for (const auto& [name, position] : bar) add(name, position);
        logLines.sinceLastLook();
    }

    void add(const std::string& name, std::optional<double> position = std::nullopt, bool movable = true) {
        items[name] = addItem(owner, name, position, 30, movable);
        settle();
    }
    MenuBarItem item(const std::string& name) const {
        const sim::Window& window = windowOf(items.at(name));
        const auto owned = namespaces.find(name);
        const MenuBarItemTag::Namespace itemNamespace =
            owned != namespaces.end()   ? owned->second
            : name.starts_with("Vell.") ? MenuBarItemTag::Namespace::ownApp()
                                        : MenuBarItemTag::Namespace::string("com.example.app");
        return itemWithTag({itemNamespace, name, window.number, 0}, owner, window.bounds);
    }
    static std::string identifier(const std::string& name) { return "com.example.app:" + name; }
    // The bar's items as a pass hands them on: left to right, without the dividers.
    std::vector<MenuBarItem> reading() const {
        std::vector<MenuBarItem> read;
        for (const std::string& name : order()) {
            if (name != kHiddenDivider && name != kAlwaysHiddenDivider) read.push_back(item(name));
        }
        return read;
    }
    ControlItemPair dividers(ControlItemPair::Resolution resolution = ControlItemPair::Resolution::identity) const {
        return {item(std::string(kHiddenDivider)), item(std::string(kAlwaysHiddenDivider)), resolution};
    }
    std::vector<std::string> order() const { return barOrder(builtIn); }
    // The names either side of `name` on the bar.
    std::pair<std::string, std::string> neighbours(const std::string& name) const {
        const auto names = order();
        const auto at = std::ranges::find(names, name);
        if (at == names.end()) return {};
        return {at == names.begin() ? "" : *std::prev(at), std::next(at) == names.end() ? "" : *std::next(at)};
    }
    // Runs a relocation in virtual time, long enough for all the attempts of its moves.
    std::optional<bool> run(Task<std::optional<bool>> task) {
        auto handle = startTask(loop, std::move(task));
        time.advance(std::chrono::seconds(30));
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }

    sim::Pid owner = launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
    // Names whose items have a namespace of their own.
    std::map<std::string, MenuBarItemTag::Namespace> namespaces;
};

}  // namespace vell::test
