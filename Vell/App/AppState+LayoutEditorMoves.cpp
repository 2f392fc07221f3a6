/*
 * Passes a failed move, together with the logger, to the item manager and returns its report.
 */
#include "Vell/App/AppState.h"

namespace vell {

Task<MoveFailureDiagnosticReport> AppState::moveFailureReport(MoveFailureDiagnosticReport::Failure failure) {
    co_return co_await itemManager_->moveFailureReport(std::move(failure), services_.logger);
}

}  // namespace vell
