#pragma once

#include "Shared/Diagnostics/DiagnosticLogger.h"

#include <memory>

namespace vell::Corvin {

// Ends the service process with status 0 once the answer of the message being handled has gone out to the
// application: the main loop then writes out the log lines queued so far, and the process exits. Called inside a
// message handler.
void recycleAfterAnswer(std::shared_ptr<DiagnosticLogger> logger);

// The end itself, on the main loop: the queued log lines written, the endpoint's files removed, then exit status 0.
// Static objects are left as they are, since handlers of other sessions may still be using them.
[[noreturn]] void endProcess(DiagnosticLogger& logger);

}  // namespace vell::Corvin
