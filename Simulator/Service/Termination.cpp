/*
 * Ends a process of the World, by request or by force, and spares the window server either way. A
 * process with a session is asked over its push channel or sent a real signal; one without is
 * taken out of the World by quit.
 */
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Service/CallTable.h"

#include <signal.h>

namespace vell::sim {

bool requestTermination(CallContext& call, Pid pid) {
    const Process* process = call.world.process(pid);
    if (!process || pid == call.world.windowServerPid()) return false;
    if (Session* session = call.sessionOfProcess(pid)) {
        session->push({{"push", callNames::pushes::quitRequest}});
        return true;
    }
    // An application that has stopped answering takes the request and never acts on it.
    if (!process->unresponsive) call.world.quit(pid);
    return true;
}

void forceTerminate(CallContext& call, Pid pid) {
    if (!call.world.process(pid) || pid == call.world.windowServerPid()) return;
    const Session* session = call.sessionOfProcess(pid);
    if (!session) {
        call.world.quit(pid);
        return;
    }
    // The signal goes out just when the peer's pid is also the pid in the World; otherwise the
    // number could belong to an unrelated process.
    if (session->peerPid == pid) ::kill(pid, SIGKILL);
}

}  // namespace vell::sim
