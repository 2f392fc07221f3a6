#pragma once

#include "Vell/Automation/HookRunner.h"
#include "Vell/ItemManager/Layout/LayoutBatchLease.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/Profiles/ProfileApplyTargets.h"
#include "Vell/Profiles/Profile.h"
#include "Vell/Settings/HookScript.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vell {

class ProfileManager;

// Runs one hook of a profile apply and ends when the hook has ended: HookRunner::run, or a test's stand-in.
using ProfileHookRun =
    std::function<Task<void>(std::optional<HookScript> hook, HookRunner::Context context, std::filesystem::path tool)>;

// What one apply of a profile works from, taken when the apply is asked for: copies throughout, so that later
// changes of the stored profile, the stored hooks or the manifest do not reach an apply under way.
struct ProfileApplyContext {
    Profile profile;
    // The manager's own targets and the manager, valid only while the apply's task is not cancelled.
    ProfileApplyTargets targets;
    ProfileManager* manager = nullptr;
    LayoutBatchLease lease;
    // The manager's layout generation this apply started.
    std::uint64_t generation = 0;
    std::optional<HookScript> globalPreHook;
    std::optional<HookScript> globalPostHook;
    std::optional<HookScript> profilePreHook;
    std::optional<HookScript> profilePostHook;
    std::optional<UUID> previousProfileID;
    std::optional<std::string> previousProfileName;
    ProfileLayoutSpec layoutSpec;
    bool afterSectionSort = false;
    ProfileHookRun runHook;
    // The AppleScript runner the hooks are handed to.
    std::filesystem::path osascriptPath;

    // The change a hook of `phase` and `scope` is told of.
    HookRunner::Context hookContext(HookPhase phase, HookScope scope) const {
        return {phase, scope, profile.id, profile.name, previousProfileID, previousProfileName};
    }
};

}  // namespace vell
