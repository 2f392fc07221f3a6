/*
 * Shows that both ends of a connection turn away a peer that fails a single check. In one test the
 * real client session faces probes acting as services; in the other the real test service faces
 * probes acting as clients. Both walk the same table, whose trusted row proves that the probe
 * program as such is acceptable and that a refusal therefore comes from the check under test.
 */
#include "Platform/Security/CodeLocation.h"
#include "Platform/XPC/ServiceExecutable.h"
#include "Platform/XPC/ServiceProcess.h"
#include "tests/Platform/XPC/Support/ChildProcess.h"
#include "tests/Platform/XPC/Support/XPCTest.h"

#include <gtest/gtest.h>

#include <string>

namespace vell {
namespace {

using Code = XPCError::Code;
using test::kTestServiceName;

// No bundled service has this name, so the probe must be started by its path and told which name
// to use.
constexpr char kOutsideProbeName[] = "com.dravik.Vell.PeerProbeOutside";

// The probes are one program built four ways: only PeerProbeTrusted lies in the test bundle with the build's
// team. Each of the others fails exactly one check.
struct Probe {
    const char* name;
    // Serves both as the switch between the accepted and the refused case and as the text shown on
    // failure.
    const char* failedCheck;  // none for the trusted build
};

constexpr Probe kProbes[] = {
    {"com.dravik.Vell.PeerProbeTrusted", nullptr},
    {"com.dravik.Vell.PeerProbeOtherTeam", "signed by another team"},
    {"com.dravik.Vell.PeerProbeAdHoc", "signed by no team"},
    {kOutsideProbeName, "outside the bundle"},
};

// The outside probe has to be singled out first: serviceExecutable finds nothing for its name, and
// that empty optional must not be dereferenced. The other probes have to be present in the test
// bundle.
std::filesystem::path executableOf(const Probe& probe) {
    if (std::string(probe.name) == kOutsideProbeName) return test::outsideProbe();
    return *xpc::serviceExecutable(probe.name);
}

class XPCPeerCheckTest : public test::XPCTest {};

TEST_F(XPCPeerCheckTest, ProbeOutsideTheBundleDiffersOnlyInWhereItLies) {
    EXPECT_FALSE(enclosingApplicationBundle(test::outsideProbe()));
    EXPECT_EQ(xpc::serviceExecutable(kOutsideProbeName), std::nullopt) << "so no launcher can start it";
}

TEST_F(XPCPeerCheckTest, SessionRefusesServicesThatFailAnyCheck) {
    // The launcher starts the probes in the bundle; the one outside is started here, as an impostor would be.
    const auto outside = xpc::startServiceProcess(test::outsideProbe(), {"serve", kOutsideProbeName});
    // The session can reach this probe only if it is already listening, since no launcher will
    // start it on demand.
    ASSERT_TRUE(test::waitForReadiness(outside));

    for (const auto& probe : kProbes) {
        test::RecordingSession client(probe.name, loop);
        client.send({{"ping", XPCMessage::object()}});
        ASSERT_TRUE(waitForEndings(client, 1)) << probe.name;
        if (!probe.failedCheck) {
            ASSERT_TRUE(client.reply(0)->hasMessage()) << client.reply(0)->error().what();
            // The probe's fixed answer proves that the request reached it and not some other
            // service.
            EXPECT_EQ(client.reply(0)->message(), (XPCMessage{{"probe", "answered"}}));
            continue;
        }
        EXPECT_EQ(errorOf(client, 0), Code::peerRejected) << probe.failedCheck;
        // The refusal ends the session as well as the request; the cancellation has to be there
        // before front() may be called.
        ASSERT_TRUE(waitForEndings(client, 1, 1)) << probe.failedCheck;
        EXPECT_EQ(client.cancellations().front().code(), Code::peerRejected) << probe.failedCheck;
    }
    test::terminate(outside);
}

TEST_F(XPCPeerCheckTest, ListenerRefusesClientsThatFailAnyCheck) {
    // The asking probes connect straight to the socket and launch nothing, so this session has to
    // bring the service up first. Its first reply is also the record for the comparison at the
    // end.
    test::RecordingSession owner(kTestServiceName, loop);
    owner.send({{"identify", XPCMessage::object()}});
    ASSERT_TRUE(waitForEndings(owner, 1));
    ASSERT_TRUE(owner.reply(0)->hasMessage());

    for (const auto& probe : kProbes) {
        const auto asking = xpc::startServiceProcess(executableOf(probe), {"ask", kTestServiceName});
        // A probe that could not even connect exits with 2, which matches neither expectation, so
        // a service that is down cannot pass for one that refuses.
        const int expected = probe.failedCheck ? 1 : 0;  // the probe's codes: 0 answered, 1 turned away
        EXPECT_EQ(test::waitForExit(asking), expected) << (probe.failedCheck ? probe.failedCheck : probe.name);
    }

    // Sent on the session opened before the refusals. The reply carries the service's process
    // number, so equality also rules out a restart in between.
    owner.send({{"identify", XPCMessage::object()}});
    ASSERT_TRUE(waitForEndings(owner, 2));
    EXPECT_EQ(owner.reply(1)->message(), owner.reply(0)->message()) << "turning peers away leaves the service serving";
}

}  // namespace
}  // namespace vell
