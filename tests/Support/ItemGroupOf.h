#pragma once

#include "Vell/ItemGroups/MenuBarItemGroup.h"

#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// An unnamed, expanded group of the members under a fresh UUID.
inline MenuBarItemGroup itemGroupOf(std::vector<std::string> members) {
    return {UUID::random(), std::nullopt, std::move(members), false};
}

}  // namespace vell::test
