#include "Corvin/Recycling.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/XPC/EndpointFiles.h"
#include "Platform/XPC/XPCIncomingSessionRequest.h"

#include <cstdlib>

namespace vell::Corvin {

void recycleAfterAnswer(std::shared_ptr<DiagnosticLogger> logger) {
    runAfterAnswer([logger = std::move(logger)] { mainExecutor().post([logger] { endProcess(*logger); }); });
}

void endProcess(DiagnosticLogger& logger) {
    requireMainActor();
    logger.flush();
    // The next instance makes its own; nothing of this one stays in the runtime directory.
    xpc::endpointFiles::removeAll();
    std::_Exit(0);
}

}  // namespace vell::Corvin
