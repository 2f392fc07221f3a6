#pragma once

#include <string>
#include <variant>
#include <vector>

namespace vell {

// What one trigger is doing now, as its row in the triggers pane shows it. Only `overridden`, `deferred`,
// `unavailable` and `failed` are kept as stored; the manager derives the others from its bookkeeping each time.
struct MenuBarItemTriggerRuntimeStatus {
    enum class Case { overridden, off, inactive, settling, moving, active, idle, pending, deferred, unavailable, failed };

    Case status = Case::idle;
    // For `overridden`: the names of the triggers that own its items, in ascending order.
    std::vector<std::string> overridingNames;

    static MenuBarItemTriggerRuntimeStatus overridden(std::vector<std::string> names) {
        return {Case::overridden, std::move(names)};
    }
    // Not `overridden`.
    static MenuBarItemTriggerRuntimeStatus of(Case status) { return {status, {}}; }

    // The same case and, when overridden, the same names in the same order.
    bool operator==(const MenuBarItemTriggerRuntimeStatus&) const = default;
};

}  // namespace vell
