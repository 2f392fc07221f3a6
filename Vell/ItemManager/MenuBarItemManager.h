#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vell {

// The item manager: keeps the menu-bar items of each section and moves them. This form holds only the settling
// period, during which the item manager waits for applications to put their items back (after a relaunch of
// them, or at set-up) before it trusts the menu bar again. Lives on the main thread.
class MenuBarItemManager {
public:
    // Why a settling period runs: the set-up's own ("cold"), one that waits for the items of named applications
    // ("expectedSet"), or one ahead of a change that may relaunch some ("preflight").
    enum class SettlingKind { cold, expectedSet, preflight };

    explicit MenuBarItemManager(DiagLog log = DiagLog("MenuBarItemManager"));
    virtual ~MenuBarItemManager() = default;
    MenuBarItemManager(const MenuBarItemManager&) = delete;
    MenuBarItemManager& operator=(const MenuBarItemManager&) = delete;

    // Starts a settling period that ends at the latest `maxDuration` from now (a restart may extend a running
    // period, never shorten it), waiting for the items of `expectedBundleIDs` (none for a preflight). A preflight
    // does not replace a running cold or expected-set period.
    virtual void startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                               Duration maxDuration);
    // Ends the settling period, unless applications are still expected back or the set-up's period runs.
    virtual void cancelStartupSettling(std::string_view reason);

    bool isInStartupSettling() const { return isInStartupSettling_; }
    std::optional<SettlingKind> settlingKind() const { return settlingKind_; }
    const std::set<std::string>& settlingExpectedBundleIDs() const { return settlingExpectedBundleIDs_; }

private:
    void endSettling();

    const DiagLog log_;
    bool isInStartupSettling_ = false;
    std::optional<SettlingKind> settlingKind_;
    std::set<std::string> settlingExpectedBundleIDs_;
    std::optional<ContinuousInstant> settlingDeadline_;
    // Ends the period at its deadline.
    TaskHandle<void> startupSettlingTask_;
};

}  // namespace vell
