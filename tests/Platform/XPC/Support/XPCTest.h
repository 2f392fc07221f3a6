#pragma once

#include "Platform/XPC/XPCError.h"
#include "tests/Platform/XPC/Support/RecordingSession.h"
#include "tests/Support/ServiceTestFixture.h"

#include <filesystem>
#include <optional>

namespace vell::test {

inline constexpr char kTestServiceName[] = "com.dravik.Vell.TestService";

// The peer probe built outside the test bundle, where no launcher finds it.
std::filesystem::path outsideProbe();

// The plumbing's own tests: sessions recorded by RecordingSession.
class XPCTest : public ServiceTestFixture {
protected:
    // Waits until `count` requests of the session have ended and it reported `cancellations` endings.
    bool waitForEndings(const RecordingSession& session, std::size_t count, std::size_t cancellations = 0);

    // The error a request ended with; absent while it is in flight or when it was answered.
    static std::optional<XPCError::Code> errorOf(const RecordingSession& session, std::size_t index);
};

}  // namespace vell::test
