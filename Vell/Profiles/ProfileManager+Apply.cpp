#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/Automation/AppleScriptFiles.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Settings/AutomationHookSettings.h"

#include <algorithm>

namespace vell {

// Where the steps of an apply stopped, which decides what the apply's end does.
enum class ProfileApplyStop {
    // At a checkpoint before the spacing step: the lease is left.
    beforeSpacing,
    // In the spacing step, cut short: its settling is left too.
    inSpacing,
    // From the layout step on, at a checkpoint or at the end: the whole clean-up is left.
    fromLayoutOn,
};

// The apply under way as the manager holds it: the steps a newer apply cancels, while the apply's own task goes
// on to end what they leave.
struct ProfileApplyRun {
    TaskHandle<ProfileApplyStop> steps;
};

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

// The steps of an apply. Cancelled, by a newer apply or as the manager goes, they stop at their next checkpoint
// and touch nothing more: which of the two it was only the apply's own task knows.
Task<ProfileApplyStop> performProfileSteps(std::shared_ptr<const ProfileApplyContext> shared) {
    const ProfileApplyContext& context = *shared;
    co_await runApplyHook(context, context.globalPreHook, HookPhase::pre, HookScope::global);
    if (isTaskCancelled()) co_return ProfileApplyStop::beforeSpacing;
    co_await runApplyHook(context, context.profilePreHook, HookPhase::pre, HookScope::profile);
    if (isTaskCancelled()) co_return ProfileApplyStop::beforeSpacing;
    context.manager->applyProfileSettings(context.profile, context.targets);
    auto spacing = ProfileManager::applyProfileSpacing(context.targets, context.profile.name);
    if (!co_await std::move(spacing)) co_return ProfileApplyStop::inSpacing;
    MenuBarItemManager& items = context.targets.items;
    const LayoutBatchLease lease = context.lease;
    auto layout = items.applyProfileLayout(context.layoutSpec, ApplySource::profile, false, false,
                                           context.afterSectionSort, [&items, lease] {
                                               return items.isLayoutBatchLeaseCurrent(lease.generation, lease.kind);
                                           });
    co_await std::move(layout);
    if (isTaskCancelled()) co_return ProfileApplyStop::fromLayoutOn;
    co_await runApplyHook(context, context.profilePostHook, HookPhase::post, HookScope::profile);
    if (isTaskCancelled()) co_return ProfileApplyStop::fromLayoutOn;
    co_await runApplyHook(context, context.globalPostHook, HookPhase::post, HookScope::global);
    co_return ProfileApplyStop::fromLayoutOn;
}

// The apply's own task: it waits for the steps, passing its cancellation on to them, and ends what they left. It
// is cancelled only as the manager goes, and the targets go with the manager: it then touches nothing more.
Task<void> performProfileApply(std::shared_ptr<const ProfileApplyContext> context,
                               std::shared_ptr<ProfileApplyRun> run) {
    auto steps = withTaskCancellationHandler(resultOf(run->steps), [run] { run->steps.cancel(); });
    const ProfileApplyStop stop = co_await std::move(steps);
    if (isTaskCancelled()) co_return;
    switch (stop) {
    case ProfileApplyStop::beforeSpacing:
        context->targets.items.releaseLayoutBatchLease(context->lease);
        break;
    case ProfileApplyStop::inSpacing:
        ProfileManager::endCutShortProfileSpacing(context->targets, context->lease);
        break;
    case ProfileApplyStop::fromLayoutOn:
        finishApply(*context);
        break;
    }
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
    // Only the steps of the apply under way: its own task, which the manager keeps, still ends what they leave.
    if (applyUnderWay_) applyUnderWay_->steps.cancel();
    if (layoutTask) supersededApplies_.add(std::move(layoutTask));
    layoutGeneration.set(layoutGeneration.get() + 1);
    const LayoutBatchLease lease = targets_->items.acquireLayoutBatchLease(LayoutBatchKind::explicitProfile).value();
    const std::optional<ProfileAutomation>& automation = profile.automation;
    auto context = std::make_shared<const ProfileApplyContext>(ProfileApplyContext{
        .profile = profile,
        .targets = *targets_,
        .manager = this,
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
    });
    applyUnderWay_ = std::make_shared<ProfileApplyRun>(startTask(RunLoop::main(), performProfileSteps(context)));
    layoutTask = startTask(RunLoop::main(), performProfileApply(std::move(context), applyUnderWay_));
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
