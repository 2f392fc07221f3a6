#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Vell/ItemManager/Layout/LayoutResetTarget.h"
#include "Vell/UI/Layout/LayoutResetStatus.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vell {

class TaskSet;

// What the layout reset controls work with: the item manager's reset, which answers how many items it left where
// they were and throws when it cannot run; the set that keeps the resets, whose owner outlives every section it
// serves, as a reset goes on after its section is gone; and the main loop the resets run on.
struct LayoutResetControlsDependencies {
    std::function<Task<int>(LayoutResetTarget)> resetLayout;
    TaskSet& resets;
    Executor& mainLoop;
};

// Where the layout reset controls stand: idle, choosing a target, or resetting, with the status of the last reset,
// which stays until the next one starts. A reset cannot start while one runs here or while the section dividers
// are missing. The running reset keeps the model alive and writes its outcome to it. Main thread only.
class LayoutResetControlsModel : public std::enable_shared_from_this<LayoutResetControlsModel> {
public:
    static std::shared_ptr<LayoutResetControlsModel> make(LayoutResetControlsDependencies dependencies);

    bool isConfirmingReset() const { return isConfirmingReset_; }
    bool isResettingLayout() const { return isResettingLayout_; }
    const std::optional<LayoutResetStatus>& resetStatus() const { return resetStatus_; }
    // The "Reset Layout…" button's state.
    bool canChooseTarget() const { return !isResettingLayout_ && !controlItemsDisabled_; }
    // The targets offered, in order: always-hidden only while that section is enabled.
    std::vector<LayoutResetTarget> offeredTargets() const;

    // What the host passes on as it changes.
    void setControlItemsDisabled(bool disabled);
    void setAlwaysHiddenEnabled(bool enabled);

    // "Reset Layout…": opens the choice, unless the button is disabled.
    void chooseTarget();
    // "Cancel": closes the choice; the status line stays.
    void cancelChoice();
    // A target: closes the choice, clears the status and starts the reset in a task of the dependencies' set.
    void performReset(LayoutResetTarget target);

    // Calls `observer` after every change, until the subscription ends.
    Subscription observe(std::function<void()> observer) const;

private:
    explicit LayoutResetControlsModel(LayoutResetControlsDependencies dependencies);
    static Task<void> reset(std::shared_ptr<LayoutResetControlsModel> model, LayoutResetTarget target);
    void changed();

    const LayoutResetControlsDependencies dependencies_;
    bool isConfirmingReset_ = false;
    bool isResettingLayout_ = false;
    std::optional<LayoutResetStatus> resetStatus_;
    bool controlItemsDisabled_ = false;
    bool alwaysHiddenEnabled_ = false;
    PassthroughSubject<std::monostate> changes_;
};

}  // namespace vell
