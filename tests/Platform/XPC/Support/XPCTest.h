#pragma once

#include "Platform/XPC/XPCError.h"
#include "tests/Platform/XPC/Support/PrivateRuntimeDirectory.h"
#include "tests/Platform/XPC/Support/RecordingSession.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <chrono>
#include <functional>
#include <optional>

namespace vell::test {

inline constexpr char kTestServiceName[] = "com.dravik.Vell.TestService";

// A main loop in virtual time and a private runtime directory. Time-outs only fire when a test moves time;
// waiting for other processes or for the plumbing's own thread is real I/O, always bounded.
class XPCTest : public VirtualTimeFixture {
protected:
    ~XPCTest() override;

    // Runs the main loop until `done` holds; false when the bound passed first.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20));

    // Waits until `count` requests of the session have ended and it reported `cancellations` endings.
    bool waitForEndings(const RecordingSession& session, std::size_t count, std::size_t cancellations = 0);

    // The error a request ended with; absent while it is in flight or when it was answered.
    static std::optional<XPCError::Code> errorOf(const RecordingSession& session, std::size_t index);

    PrivateRuntimeDirectory runtime;
};

}  // namespace vell::test
