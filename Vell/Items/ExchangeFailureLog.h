#pragma once

#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Items/SendCancellable.h"

#include <string>

namespace vell {

// An action for a failed exchange that logs the error at error level, after `prefix`.
inline ExchangeFailureAction logsExchangeError(DiagLog log, std::string prefix) {
    return [log = std::move(log), prefix = std::move(prefix)](const std::exception& error) {
        log.error(prefix + error.what());
    };
}

}  // namespace vell
