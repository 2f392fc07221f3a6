#pragma once

#include "Platform/XPC/XPCListener.h"
#include "Platform/XPC/XPCMessage.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// A service in the test process under a client's service name, reached through the real plumbing. Its handler
// records each request, then answers as the test's script says: a reply, or none (the service declines, and the
// client hears so at once). Scripts run on worker threads, one request of a session at a time.
class FakeService {
public:
    using Script = std::function<std::optional<XPCMessage>(const XPCMessage& request)>;

    FakeService(const std::string& serviceName, Script script);
    // Releases held answers, then ends every session.
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    std::vector<XPCMessage> requests() const;
    // The case name of each request, in the order they arrived.
    std::vector<std::string> requestCases() const;
    std::size_t countOf(const std::string& caseName) const;
    // Sessions the listener accepted.
    std::size_t sessionCount() const;

    // From now on each request is recorded, then waits to be answered until releaseAnswers(). A waiting request
    // blocks a worker thread, so the test must neither move virtual time nor wait for idleness until it releases.
    void holdAnswers();
    void releaseAnswers();

    // Ends every session, as a service process that exits, and frees the name.
    void cancel() { listener_.cancel(); }

private:
    struct State;

    std::shared_ptr<State> state_;
    XPCListener listener_;
};

// The case name of a service message: its one key.
std::string caseOf(const XPCMessage& message);

}  // namespace vell::test
