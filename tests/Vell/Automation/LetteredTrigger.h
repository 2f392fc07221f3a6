#pragma once

#include "Vell/Automation/MenuBarItemTrigger.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vell::test {

// The id of a trigger named by its letter: it holds the letter's code, so every letter has an id of its own and
// one letter the same id each time.
inline UUID letteredTriggerID(char letter) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-0000000000%02x", static_cast<unsigned char>(letter));
    return UUID::parse(id).value();
}

// A trigger named by its letter on the items "com.x:<name>" (none for no names), on mains power (as the machine
// starts) unless told.
inline MenuBarItemTrigger letteredTrigger(char letter, const std::vector<std::string>& items,
                                          TriggerCondition condition = {conditions::OnACPower{}}) {
    MenuBarItemTrigger trigger{.id = letteredTriggerID(letter),
                               .name = std::string(1, letter),
                               .itemIdentifier = items.empty() ? "" : "com.x:" + items.front(),
                               .condition = std::move(condition)};
    for (std::size_t index = 1; index < items.size(); ++index) {
        trigger.additionalItems.push_back({.identifier = "com.x:" + items[index]});
    }
    return trigger;
}

}  // namespace vell::test
