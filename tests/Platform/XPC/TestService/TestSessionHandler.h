#pragma once

#include "Platform/XPC/XPCMessage.h"
#include "tests/Platform/XPC/TestService/Rendezvous.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vell::test {

// What the test service does with the requests of one session. Each request is a keyed container with one key:
//   {"echo": v}                     answers {"echo": v, "position": n, "overlapped": b}: n counts this session's
//                                   requests, b tells whether two of them were ever handled at the same time
//   {"identify": {}}                answers {"identify": {"pid": <this process>}}
//   {"silence": {}}                 declines to answer
//   {"rendezvous": {"parties": n}}  answers {"rendezvous": {"met": b}} once n such requests of any sessions are
//                                   in progress together, or when waiting longer makes no sense
//   {"crash": {}}                   ends the process at once, in the middle of the request
//   {"recycle": {}}                 answers {"recycle": {}} and has the process exit
class TestSessionHandler {
public:
    TestSessionHandler(std::shared_ptr<Rendezvous> rendezvous, std::function<void()> recycle);

    std::optional<XPCMessage> handle(const XPCMessage& request);

private:
    std::optional<XPCMessage> answer(const XPCMessage& request);
    XPCMessage echo(const XPCMessage& value);

    const std::shared_ptr<Rendezvous> rendezvous_;
    const std::function<void()> recycle_;
    std::atomic<int> inProgress_{0};
    std::atomic<bool> overlapped_{false};
    std::size_t handled_ = 0;
};

}  // namespace vell::test
