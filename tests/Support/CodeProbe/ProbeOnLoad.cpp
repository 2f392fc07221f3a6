// As it loads, the probe connects to the service socket VELL_PROBE_SOCKET names, sends the bytes of the file
// VELL_PROBE_REQUEST, and adds what became of them to VELL_PROBE_ANSWER: "answered" when the service replied,
// "refused" when it closed the connection, "silent" when nothing came within 10 s, "unreachable" when nothing
// listened. Without those variables it does nothing. The process then goes on as it would have.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string outcome(const char* socketPath, const std::string& request) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "unreachable";
    // A service that turned the process away may have closed the connection already; that is no signal to die of.
    std::string result = "refused";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        pollfd answer{fd, POLLIN, 0};
        result = "silent";
        if (::poll(&answer, 1, 10'000) == 1) {
            char byte = 0;
            result = ::read(fd, &byte, 1) == 1 ? "answered" : "refused";
        }
    }
    ::close(fd);
    return result;
}

[[gnu::constructor]] void probe() {
    const char* socketPath = std::getenv("VELL_PROBE_SOCKET");
    const char* requestPath = std::getenv("VELL_PROBE_REQUEST");
    const char* answerPath = std::getenv("VELL_PROBE_ANSWER");
    if (!socketPath || !requestPath || !answerPath) return;
    std::ifstream requestFile(requestPath, std::ios::binary);
    const std::string request((std::istreambuf_iterator<char>(requestFile)), std::istreambuf_iterator<char>());
    std::ofstream(answerPath, std::ios::app) << outcome(socketPath, request) << "\n";
}

}  // namespace
