// The service the XPC tests launch through the platform's launcher (see TestSessionHandler.h for its requests).
// It listens exactly as Pellis and Corvin do: same requirement, same listener. Started with
// VELL_TEST_SERVICE_STALLS in its environment, it never gets as far as listening.
#include "Platform/Bundle/Bundle.h"
#include "Platform/Coding/Json.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/XPC/XPCListener.h"
#include "tests/Platform/XPC/TestService/TestSessionHandler.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main() {
    // Tests may end without stopping the services they started; the service ends with its launcher.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 0;
    if (std::getenv("VELL_TEST_SERVICE_STALLS")) ::pause();

    vell::RunLoop loop;
    loop.makeMain();
    const auto rendezvous = std::make_shared<vell::test::Rendezvous>();
    const auto name = vell::Bundle::main().identifier().value_or("");
    try {
        vell::XPCListener listener(
            name, vell::XPCPeerRequirement::isFromSameTeam(), [&](const vell::XPCIncomingSessionRequest& request) {
                const auto session =
                    std::make_shared<vell::test::TestSessionHandler>(rendezvous, [&loop] { loop.stop(); });
                return request.accept([session](const vell::XPCMessage& message) { return session->handle(message); });
            });
        loop.run();
    } catch (const vell::XPCError& error) {
        std::fprintf(stderr, "TestService: %s\n", error.what());
        return 1;
    }
    return 0;
}
