#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/MenuBar/SpacingApplyMode.h"

#include <set>
#include <stdexcept>
#include <string>

namespace vell {

// Writing the system's item spacing failed.
class MenuBarItemSpacingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one applyOffset did.
struct SpacingApplyResult {
    bool didRunRelaunchWave = false;
    std::set<std::string> recoveredBundleIDs;  // relaunched and back in the menu bar
    std::set<std::string> failedBundleIDs;

    bool operator==(const SpacingApplyResult&) const = default;
};

// The system-wide spacing of menu-bar items: the current host's global "NSStatusItemSpacing" and
// "NSStatusItemSelectionPadding", both 16 plus an offset in points. Applications read them when they start, so a
// change reaches their items only after a relaunch. Lives on the main thread.
//
// This form writes the keys only; relaunching the owners of menu-bar items (the relaunch wave of the mode
// `relaunchApps`) is not built yet, so no call reports a wave.
class MenuBarItemSpacingManager {
public:
    static constexpr std::string_view kSpacingKey = "NSStatusItemSpacing";
    static constexpr std::string_view kSelectionPaddingKey = "NSStatusItemSelectionPadding";
    // The system's spacing, and padding, without an offset.
    static constexpr std::int64_t kDefaultSpacing = 16;

    explicit MenuBarItemSpacingManager(UserDefaults& systemDefaults = Defaults::currentHostGlobalDomain());
    virtual ~MenuBarItemSpacingManager() = default;
    MenuBarItemSpacingManager(const MenuBarItemSpacingManager&) = delete;
    MenuBarItemSpacingManager& operator=(const MenuBarItemSpacingManager&) = delete;

    // The offset applyOffset applies.
    int offset = 0;
    SpacingApplyMode spacingApplyMode = SpacingApplyMode::relaunchApps;

    // Whether both keys already hold 16 plus `offset`. A key that is missing, or holds no integer, reads as 16:
    // the system then spaces its items by default, so a first launch finds the offset 0 applied and asks nobody
    // to relaunch anything.
    bool isSpacingApplied(int offset) const;

    // Writes both keys for `offset`, unless they already hold it. Throws MenuBarItemSpacingError when a write
    // fails. Never suspends, so calls on the main thread run one at a time.
    virtual Task<SpacingApplyResult> applyOffset();

private:
    UserDefaults& systemDefaults_;
};

}  // namespace vell
