// A peer that speaks the wire protocol with no checks of its own. Built inside the test bundle with the build's
// team, with another team and with none, and once outside the bundle, so that each of the plumbing's checks is
// shown to turn a peer away on its own while the trusted build is accepted.
//
//   PeerProbe [serve [name]]  listens as `name` (by default its bundle identifier, as when the launcher starts it)
//                             and answers every request with {"probe": "answered"}
//   PeerProbe ask <name>      sends one request to `name` and exits with 0 when it got an answer, 1 when the
//                             connection was closed instead, 2 on any other failure
#include "Platform/Bundle/Bundle.h"
#include "Platform/Coding/Json.h"
#include "Platform/XPC/LaunchReadiness.h"
#include "Platform/XPC/ListeningEndpoint.h"
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/UnixSocket.h"
#include "tests/Support/BlockingFrames.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

namespace {

using namespace vell;

constexpr auto kBound = std::chrono::seconds(10);
constexpr int kAnswered = 0;
constexpr int kClosed = 1;
constexpr int kFailed = 2;

void answerEveryRequest(int socket) {
    xpc::FrameReader reader;
    while (const auto request = test::readFrame(socket, reader, std::chrono::hours(1))) {
        const auto answer =
            xpc::encodeFrame({xpc::FrameKind::reply, request->requestId, encodeMessage({{"probe", "answered"}})});
        test::writeBytes(socket, answer, kBound);
    }
}

int serve(const std::string& name) {
    const auto endpoint = xpc::ListeningEndpoint::open(name);
    xpc::reportLaunchReadiness(true);
    for (;;) {
        pollfd waiting{endpoint.socket(), POLLIN, 0};
        if (::poll(&waiting, 1, -1) != 1) continue;
        const OwnedFd client(::accept4(endpoint.socket(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (client) answerEveryRequest(client.get());
    }
}

int ask(const std::string& name) {
    auto attempt = xpc::connectUnixSocket(xpc::ServiceEndpoint::forService(name).socketPath);
    if (!attempt.socket) return kFailed;
    const auto request =
        xpc::encodeFrame({xpc::FrameKind::request, 1, encodeMessage({{"identify", XPCMessage::object()}})});
    test::writeBytes(attempt.socket.get(), request, kBound);
    xpc::FrameReader reader;
    return test::readFrame(attempt.socket.get(), reader, kBound) ? kAnswered : kClosed;
}

}  // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return kFailed;
    try {
        const std::string mode = argc > 1 ? argv[1] : "serve";
        if (mode == "ask" && argc == 3) return ask(argv[2]);
        if (mode == "serve") return serve(argc == 3 ? argv[2] : Bundle::main().identifier().value_or(""));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "PeerProbe: %s\n", error.what());
    }
    return kFailed;
}
