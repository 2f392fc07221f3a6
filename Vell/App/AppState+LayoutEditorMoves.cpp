#include "Vell/App/AppState.h"

namespace vell {

Task<MoveFailureDiagnosticReport> AppState::moveFailureReport(MoveFailureDiagnosticReport::Failure failure) {
    co_return co_await MoveFailureDiagnosticReport::build(std::move(failure), *itemManager_, services_.logger);
}

}  // namespace vell
