/*
 * Builds a diagnostic report for a failed move from three sources: the failure passed in, the live
 * state read through the item reader, and a snapshot of the manager's own state. The live read is
 * awaited first and the snapshot follows.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/Items/MenuBarItemReader.h"

namespace vell {

Task<MoveFailureDiagnosticReport> MenuBarItemManager::moveFailureReport(MoveFailureDiagnosticReport::Failure failure,
                                                                        std::shared_ptr<DiagnosticLogger> logger) {
    // This await can suspend, so the manager's state is gathered after it; no suspension comes
    // between that snapshot and the assembly.
    const MoveFailureDiagnosticReport::LiveState live =
        co_await MoveFailureDiagnosticReport::readLiveState(reader_, logger);
    // The logger is dereferenced here, so it must not be null.
    co_return MoveFailureDiagnosticReport::assemble(failure, moveFailureReportState(), live, *logger);
}

MoveFailureDiagnosticReport::ManagerState MenuBarItemManager::moveFailureReportState() {
    // Designated initializers must follow the order in which ManagerState declares its fields, so
    // a new field has to be added at the matching place.
    return {
        .platform = platform_,
        .bridging = reader_.bridging(),
        .itemCache = itemCache.get(),
        .failureLedger = moves().failureLedger(),
        .learnedMoveTimeouts = moves().learnedMoveTimeouts(),
        .savedSectionOrder = layout_->savedSectionOrder().get(),
        .hiddenControlItemWindow = controlItemWindowID(MenuBarSectionName::hidden),
        .alwaysHiddenControlItemWindow = controlItemWindowID(MenuBarSectionName::alwaysHidden),
        .lastMoveOperationTimestamp = moves().lastMoveOperationTimestamp().get(),
        .isBulkApplyInProgress = profileApplyState_->isBulkApplyInProgress().get(),
        .isApplyingProfileLayout = isApplyingProfileLayout(),
        .isResettingLayout = isLayoutResetUnderWay(),
        .isRestoringItemOrder = profileApplyState_->isRestoringItemOrder(),
        .isInStartupSettling = isInStartupSettling(),
        .areControlItemsMissing = areControlItemsMissing().get(),
        .isAlwaysHiddenSectionEnabled = isAlwaysHiddenSectionEnabled(),
    };
}

}  // namespace vell
