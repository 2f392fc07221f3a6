#pragma once

#include "Vell/Foundation/Constants.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "tests/Vell/ItemManager/CachePassSettling.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"
#include "tests/Vell/Items/Support/ItemServiceDouble.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// One application's items on the simulated bar, two of them standing in for the dividers, right to left:
// "visible", the hidden divider, "hidden", the always-hidden divider and "far"; items added later without a
// position come in at the left end. They are read as the item manager reads them, each process named as the source
// of its items by the item service in the test process. Items whose names begin "Vell." belong to the application
// itself and carry its namespace; items given a namespace of their own belong to a process of that bundle. Moves
// are real Command-drags.
class RelocationBarTest : public ItemManagerAppTest {
protected:
    static constexpr std::string_view kHiddenDivider = "Vell.ControlItem.Hidden";
    static constexpr std::string_view kAlwaysHiddenDivider = "Vell.ControlItem.AlwaysHidden";

    RelocationBarTest() {
        const std::vector<std::pair<std::string, double>> bar = {
            {"visible", 10}, {std::string(kHiddenDivider), 20}, {"hidden", 30},
            {std::string(kAlwaysHiddenDivider), 40}, {"far", 50}};
        for (const auto& [name, position] : bar) add(name, position);
        // The two stand-ins are the application's dividers: moves find the hidden band by them.
        MenuBarManager& menuBar = managers->installMenuBarManager(Constants::main());
        for (const auto& [section, name] : {std::pair(MenuBarSectionName::hidden, kHiddenDivider),
                                            std::pair(MenuBarSectionName::alwaysHidden, kAlwaysHiddenDivider)}) {
            menuBar.section(section)->controlItem().window.set(windowOf(items.at(std::string(name))).number);
        }
        logLines.sinceLastLook();
    }

    void add(const std::string& name, std::optional<double> position = std::nullopt, bool movable = true) {
        const sim::Pid itemOwner = ownerFor(name);
        items[name] = addItem(itemOwner, name, position, 30, movable);
        itemOwners[name] = itemOwner;
        settle();
        itemService.answer(windowOf(items[name]).number, itemOwner);
    }
    // The application quits and comes back with its items on new windows.
    void relaunchOwner() {
        owner = world.relaunch(owner);
        settle();
        for (const sim::StatusItem& relaunched : world.statusItems()) {
            if (relaunched.owner != owner) continue;
            items[relaunched.autosaveName] = relaunched.id;
            itemOwners[relaunched.autosaveName] = owner;
            itemService.answer(relaunched.window, owner);
        }
    }
    MenuBarItem item(const std::string& name) const {
        const sim::Window& window = windowOf(items.at(name));
        const auto owned = namespaces.find(name);
        const MenuBarItemTag::Namespace itemNamespace =
            owned != namespaces.end()   ? owned->second
            : name.starts_with("Vell.") ? MenuBarItemTag::Namespace::ownApp()
                                        : MenuBarItemTag::Namespace::string("com.example.app");
        const sim::Pid itemOwner = itemOwners.at(name);
        MenuBarItem read = itemWithTag({itemNamespace, name, window.number, 0}, itemOwner, window.bounds);
        read.ownerPID = itemOwner;
        return read;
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
        advanceAwaitingItemService(time, loop, reader.itemService(),
                                   std::chrono::seconds(30), [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }

    ItemServiceDouble itemService;
    sim::Pid owner = launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
    std::map<std::string, sim::Pid> itemOwners;
    // Names whose items have a namespace of their own.
    std::map<std::string, MenuBarItemTag::Namespace> namespaces;

private:
    sim::Pid ownerFor(const std::string& name) {
        if (name.starts_with("Vell.")) return vellPid();
        const auto owned = namespaces.find(name);
        if (owned == namespaces.end()) return owner;
        const std::string bundle = owned->second.description();
        if (!bundleOwners_.contains(bundle)) bundleOwners_[bundle] = launch(bundle);
        return bundleOwners_.at(bundle);
    }

    std::map<std::string, sim::Pid> bundleOwners_;
};

}  // namespace vell::test
