#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vell::MenuBarItemGroupPolicy {

namespace {

struct Position {
    std::size_t section;
    std::size_t index;
};

std::optional<Position> firstPresentMember(const SectionLists& sections, const std::set<std::size_t>& present,
                                           const std::vector<std::string>& members) {
    for (const std::size_t section : present) {
        const auto& list = sections[section];
        const auto found = std::find_if(list.begin(), list.end(), [&](const std::string& identifier) {
            return std::find(members.begin(), members.end(), identifier) != members.end();
        });
        if (found != list.end()) return Position{section, static_cast<std::size_t>(found - list.begin())};
    }
    return std::nullopt;
}

bool isPresent(const SectionLists& sections, const std::set<std::size_t>& present, const std::string& identifier) {
    return std::any_of(present.begin(), present.end(), [&](std::size_t section) {
        const auto& list = sections[section];
        return std::find(list.begin(), list.end(), identifier) != list.end();
    });
}

void gatherGroup(SectionLists& sections, const std::set<std::size_t>& present,
                 const std::vector<std::string>& members) {
    const auto anchor = firstPresentMember(sections, present, members);
    if (!anchor) return;
    std::vector<std::string> block;
    for (const auto& member : members) {
        if (isPresent(sections, present, member)) block.push_back(member);
    }
    for (const std::size_t section : present) {
        std::erase_if(sections[section], [&](const std::string& identifier) {
            return std::find(block.begin(), block.end(), identifier) != block.end();
        });
    }
    // The anchor is the first member of the first section holding one, so nothing before it was removed.
    auto& anchorList = sections[anchor->section];
    anchorList.insert(anchorList.begin() + static_cast<std::ptrdiff_t>(anchor->index), block.begin(), block.end());
}

std::vector<std::string> movedIdentifiers(const std::vector<std::string>& before,
                                          const std::vector<std::string>& after) {
    std::vector<std::string> moved;
    for (std::size_t index = 0; index < after.size(); ++index) {
        if (index >= before.size() || before[index] != after[index]) moved.push_back(after[index]);
    }
    return moved;
}

}  // namespace

std::vector<std::vector<std::string>> normalizedGroups(const std::vector<MenuBarItemGroup>& groups) {
    std::set<std::string> claimed;
    std::vector<std::vector<std::string>> normalized;
    for (const auto& group : groups) {
        std::vector<std::string> members;
        for (const auto& member : group.memberIdentifiers) {
            if (claimed.insert(member).second) members.push_back(member);
        }
        if (members.size() >= 2) normalized.push_back(std::move(members));
    }
    return normalized;
}

Repair repairedSectionOrder(const std::vector<std::vector<std::string>>& groups,
                            const SectionLists& sections, const std::set<std::size_t>& presentSections) {
    Repair repair{sections, {}};
    for (const auto& members : groups) gatherGroup(repair.sections, presentSections, members);
    for (std::size_t section = 0; section < sections.size(); ++section) {
        repair.changes[section] = movedIdentifiers(sections[section], repair.sections[section]);
    }
    return repair;
}

}  // namespace vell::MenuBarItemGroupPolicy
