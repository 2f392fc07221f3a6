#pragma once

#include "Platform/XPC/ListeningEndpoint.h"
#include "tests/Support/RawConnection.h"

#include <chrono>
#include <string>

namespace vell::test {

// A service end played by the test process itself: it holds the service's name and socket like a listener, so a
// session connects to it and finds a peer that passes every check (the test runner), and then the test decides
// what that peer does.
class RawEndpoint {
public:
    explicit RawEndpoint(const std::string& serviceName) : endpoint_(xpc::ListeningEndpoint::open(serviceName)) {}

    // The next connection; throws when none arrives within the bound.
    RawConnection accept(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Whether a connection is waiting to be accepted, without waiting.
    bool hasWaitingConnection() const;

private:
    xpc::ListeningEndpoint endpoint_;
};

}  // namespace vell::test
