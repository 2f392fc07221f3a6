#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Automation/AppleScriptFiles.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Settings/AutomationHookSettings.h"

#include <algorithm>

namespace vell {

namespace {

Task<void> runApplyHook(const ProfileApplyContext& context, const std::optional<HookScript>& hook, HookPhase phase,
                        HookScope scope) {
    auto running = context.runHook(hook, context.hookContext(phase, scope), context.osascriptPath);
    co_await std::move(running);
}

// The end of an apply that ran its course, or stopped after its layout step: only the apply of the current
// generation clears the manager's task, and the lease is released while it is still the item manager's.
void finishApply(const ProfileApplyContext& context) {
    if (context.manager->layoutGeneration.get() == context.generation && context.manager->layoutTask) {
        context.manager->layoutTask.detach();
    }
    context.targets.items.releaseLayoutBatchLease(context.lease);
}

// The apply's task. Its targets go with the manager: once the manager is gone (the application is quitting), the
// task touches nothing more.
Task<void> performProfileApply(ProfileApplyContext context) {
    MenuBarItemManager& items = context.targets.items;
    const auto managerGone = [&] { return context.managerAlive.expired(); };
    // A cancelled apply ends at the next of these; from the layout step on, through the clean-up.
    const auto stopsAtCheckpoint = [&](bool cleanUp) {
        if (managerGone()) return true;
        if (!isTaskCancelled()) return false;
        if (cleanUp) {
            finishApply(context);
        } else {
            items.releaseLayoutBatchLease(context.lease);
        }
        return true;
    };
    co_await runApplyHook(context, context.globalPreHook, HookPhase::pre, HookScope::global);
    if (stopsAtCheckpoint(false)) co_return;
    co_await runApplyHook(context, context.profilePreHook, HookPhase::pre, HookScope::profile);
    if (stopsAtCheckpoint(false)) co_return;
    context.manager->applyProfileSettings(context.profile, context.targets);
    auto spacing =
        ProfileManager::applyProfileSpacing(context.targets, context.profile.name, context.lease, context.managerAlive);
    if (!co_await std::move(spacing)) co_return;
    const LayoutBatchLease lease = context.lease;
    auto layout = items.applyProfileLayout(context.layoutSpec, ApplySource::profile, false, false,
                                           context.afterSectionSort, [&items, lease] {
                                               return items.isLayoutBatchLeaseCurrent(lease.generation, lease.kind);
                                           });
    co_await std::move(layout);
    if (stopsAtCheckpoint(true)) co_return;
    co_await runApplyHook(context, context.profilePostHook, HookPhase::post, HookScope::profile);
    if (stopsAtCheckpoint(true)) co_return;
    co_await runApplyHook(context, context.globalPostHook, HookPhase::post, HookScope::global);
    if (!managerGone()) finishApply(context);
}

}  // namespace

std::optional<std::string> ProfileManager::profileName(const UUID& id) const {
    const std::vector<ProfileMetadata>& entries = profiles.get();
    const auto entry = std::ranges::find(entries, id, &ProfileMetadata::id);
    if (entry == entries.end()) return std::nullopt;
    return entry->name;
}

void ProfileManager::applyProfile(const Profile& profile, std::optional<UUID> previousProfileID,
                                  bool afterSectionSort) {
    log_.debug("applyProfile entered: name=" + profile.name);
    if (!targets_) return;
    if (layoutTask) layoutTask.cancel();
    layoutGeneration.set(layoutGeneration.get() + 1);
    const LayoutBatchLease lease = targets_->items.acquireLayoutBatchLease(LayoutBatchKind::explicitProfile).value();
    const std::optional<ProfileAutomation>& automation = profile.automation;
    ProfileApplyContext context{
        .profile = profile,
        .targets = *targets_,
        .manager = this,
        .managerAlive = alive_,
        .lease = lease,
        .generation = layoutGeneration.get(),
        .globalPreHook = AutomationHookSettings::loadGlobalHook(HookPhase::pre, defaults_),
        .globalPostHook = AutomationHookSettings::loadGlobalHook(HookPhase::post, defaults_),
        .profilePreHook = automation ? automation->preHook : std::nullopt,
        .profilePostHook = automation ? automation->postHook : std::nullopt,
        .previousProfileID = previousProfileID,
        .previousProfileName = previousProfileID ? profileName(*previousProfileID) : std::nullopt,
        .layoutSpec = profile.menuBarLayout.layoutSpec(),
        .afterSectionSort = afterSectionSort,
        .runHook = hookRun,
        .osascriptPath = appleScriptRunnerPath(),
    };
    layoutTask = startTask(RunLoop::main(), performProfileApply(std::move(context)));
}

void ProfileManager::reapplyActiveProfile(bool afterSectionSort) {
    const std::optional<UUID> active = activeProfileID.get();
    if (!targets_ || !active) return;
    if (const std::optional<Profile> profile = loadProfileOrLog(*active, "reapplyActiveProfile failed: ")) {
        applyProfile(*profile, active, afterSectionSort);
    }
}

Task<void> ProfileManager::layoutApplied() {
    if (layoutTask) co_await layoutTask.value();
}

std::optional<Profile> ProfileManager::loadProfileOrLog(const UUID& id, std::string_view failure) const {
    try {
        return loadProfile(id);
    } catch (const std::exception& error) {
        log_.error(std::string(failure) + error.what());
        return std::nullopt;
    }
}

}  // namespace vell
