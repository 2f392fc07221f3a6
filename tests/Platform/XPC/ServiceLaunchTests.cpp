/*
 * Runs client sessions against a real service process to test launching, ordering, failure and
 * restart. A session starts nothing until its first message; the launcher then starts the service,
 * which answers over a socket. The tests queue requests, let the loop run until the expected
 * number has ended, and read replies by their position in the order of sending. A session that was
 * cancelled is not used again: the tests open a new one to show that the service comes back.
 */
#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/ServiceExecutable.h"
#include "Platform/XPC/ServiceLauncher.h"
#include "Platform/XPC/ServiceProcess.h"
#include "tests/Platform/XPC/Support/ChildProcess.h"
#include "tests/Platform/XPC/Support/XPCTest.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numeric>

namespace vell {
namespace {

using Code = XPCError::Code;
using test::kTestServiceName;

// Against the real test service, which the platform's launcher starts from the test bundle.
class XPCServiceTest : public test::XPCTest {
protected:
    // The process that answers on `session`.
    std::optional<pid_t> identify(test::RecordingSession& session) {
        // The index belongs to this request, so the helper also works on a session that has sent
        // others before. A timeout or an error reply gives nullopt, which callers assert on before
        // they use the number.
        const auto index = session.send({{"identify", XPCMessage::object()}});
        if (!waitUntil([&] { return session.reply(index).has_value(); }) || !session.reply(index)->hasMessage()) {
            return std::nullopt;
        }
        return session.reply(index)->message()["identify"]["pid"].get<pid_t>();
    }

    // Signal 0 delivers nothing and only asks whether the process exists. A process that has ended
    // but was not yet waited for still exists in that sense, hence the second condition.
    static bool isRunning(pid_t pid) { return ::kill(pid, 0) == 0 && !isZombie(pid); }

    static bool isZombie(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string field;
        // The state is the third word of a line such as "412 (name) Z 1", so the loop stops with
        // it in field. If the file cannot be read, field stays empty and the answer is false.
        for (int i = 0; i < 3 && stat >> field; ++i) {
        }
        return field == "Z";
    }

    static XPCMessage echo(const XPCMessage& value) { return {{"echo", value}}; }
};

TEST_F(XPCServiceTest, FirstMessageLaunchesTheServiceFromTheBundle) {
    const auto socket = xpc::ServiceEndpoint::forService(kTestServiceName).socketPath;
    test::RecordingSession client(kTestServiceName, loop);
    // Gives the activated session the chance to do whatever it would do by itself, so that the
    // missing socket means something.
    time.runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(socket)) << "activating a session starts nothing";

    const auto pid = identify(client);
    ASSERT_TRUE(pid);
    EXPECT_NE(*pid, ::getpid());
    // The link names the program the process really runs, which ties the answering process to the
    // bundle.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(*pid) + "/exe"),
              xpc::serviceExecutable(kTestServiceName));
    EXPECT_TRUE(std::filesystem::exists(socket));
}

TEST_F(XPCServiceTest, ValuesCrossBetweenProcessesIntact) {
    // 1,048,576 bytes in which 0 to 255 repeat 4,096 times, so a lost or shifted piece shows up in
    // the comparison.
    std::vector<std::uint8_t> pixels(1 << 20);
    std::iota(pixels.begin(), pixels.end(), std::uint8_t{0});
    const XPCMessage value = {
        {"requestID", std::numeric_limits<std::uint64_t>::max()},
        {"offset", std::numeric_limits<std::int64_t>::min()},
        {"pixels", XPCMessage::binary(pixels)},
        {"scale", 2.5},
        {"sourcePIDs", {412, nullptr, -1}},
    };
    test::RecordingSession client(kTestServiceName, loop);
    client.send(echo(value));
    ASSERT_TRUE(waitForEndings(client, 1));
    // The error text is read only when there is no message, since the streamed part is evaluated
    // on failure alone.
    ASSERT_TRUE(client.reply(0)->hasMessage()) << client.reply(0)->error().what();
    const auto& returned = client.reply(0)->message()["echo"];
    EXPECT_EQ(returned, value);
    EXPECT_EQ(returned["requestID"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(returned["pixels"].is_binary());
}

TEST_F(XPCServiceTest, SilenceFailsTheRequestAtOnceAndTheSessionGoesOn) {
    test::RecordingSession client(kTestServiceName, loop);
    client.send({{"silence", XPCMessage::object()}});
    client.send(echo("after"));
    // As the clock does not move, the first request cannot have ended by its time limit; the
    // service's silence must have been reported to the client.
    ASSERT_TRUE(waitForEndings(client, 2));  // with time standing still
    EXPECT_EQ(errorOf(client, 0), Code::noReply);
    EXPECT_EQ(client.reply(1)->message()["echo"], "after");
    EXPECT_TRUE(client.cancellations().empty());
}

TEST_F(XPCServiceTest, RequestsOfOneSessionAreHandledOneAtATimeInOrder) {
    constexpr int kRequests = 40;
    test::RecordingSession client(kTestServiceName, loop);
    // All 40 are sent before the first wait, which gives the service the opportunity to mix them
    // up or overlap them.
    for (int i = 0; i < kRequests; ++i) client.send(echo(i));
    ASSERT_TRUE(waitForEndings(client, kRequests));
    for (int i = 0; i < kRequests; ++i) {
        const auto& reply = client.reply(static_cast<std::size_t>(i))->message();
        EXPECT_EQ(reply["echo"], i);
        // The position is reported by the service and the echo comes from the client; only when
        // both equal i were the requests handled in the order of sending.
        EXPECT_EQ(reply["position"], i);
        EXPECT_EQ(reply["overlapped"], false);
    }
}

TEST_F(XPCServiceTest, SessionsAreServedConcurrently) {
    constexpr std::size_t kSessions = 3;
    std::vector<std::unique_ptr<test::RecordingSession>> clients;
    // Sending and waiting need separate loops: a wait for the first client before the others had
    // sent would hold it at a meeting of three that has one party.
    for (std::size_t i = 0; i < kSessions; ++i) {
        clients.push_back(std::make_unique<test::RecordingSession>(kTestServiceName, loop));
        clients.back()->send({{"rendezvous", {{"parties", kSessions}}}});
    }
    for (const auto& client : clients) {
        ASSERT_TRUE(waitForEndings(*client, 1));
        EXPECT_EQ(client->reply(0)->message()["rendezvous"]["met"], true) << "each waited for the others";
    }
}

TEST_F(XPCServiceTest, CrashMidRequestFailsEveryRequestInFlightAndEndsTheSessionOnce) {
    test::RecordingSession client(kTestServiceName, loop);
    // This request takes index 0, so the crash is 1 and the echo 2, and three endings are awaited
    // below.
    const auto crashed = identify(client);
    ASSERT_TRUE(crashed);
    client.send({{"crash", XPCMessage::object()}});
    client.send(echo("queued behind the crash"));
    ASSERT_TRUE(waitForEndings(client, 3, 1));
    EXPECT_EQ(errorOf(client, 1), Code::interrupted);
    EXPECT_EQ(errorOf(client, 2), Code::interrupted);
    // Two requests fail, yet the session reports its end once.
    EXPECT_EQ(client.cancellations().size(), 1U);
    EXPECT_EQ(client.cancellations().front().code(), Code::interrupted);

    test::RecordingSession next(kTestServiceName, loop);
    const auto relaunched = identify(next);
    ASSERT_TRUE(relaunched);
    EXPECT_NE(*relaunched, *crashed);
    // Also true while the dead process is still waiting to be collected, as isRunning does not
    // count that as running.
    EXPECT_FALSE(isRunning(*crashed));
}

TEST_F(XPCServiceTest, RecycledServiceIsStartedAfreshByTheNextMessage) {
    test::RecordingSession client(kTestServiceName, loop);
    const auto recycled = identify(client);
    ASSERT_TRUE(recycled);
    // Index 1 on this session, after the identify request.
    client.send({{"recycle", XPCMessage::object()}});
    ASSERT_TRUE(waitForEndings(client, 2, 1));
    // Whether the answer leaves before the process ends is the process's affair; either way the request ends.
    const auto& answer = *client.reply(1);
    EXPECT_TRUE(answer.hasMessage() ? answer.message().contains("recycle")
                                    : answer.error().code() == Code::interrupted);
    EXPECT_EQ(client.cancellations().front().code(), Code::interrupted);

    test::RecordingSession next(kTestServiceName, loop);
    const auto fresh = identify(next);
    ASSERT_TRUE(fresh);
    EXPECT_NE(*fresh, *recycled);
}

TEST_F(XPCServiceTest, OneInstanceServesEveryone) {
    test::RecordingSession first(kTestServiceName, loop);
    test::RecordingSession second(kTestServiceName, loop);
    first.send({{"identify", XPCMessage::object()}});
    second.send({{"identify", XPCMessage::object()}});  // both before the service runs: they share one launch
    ASSERT_TRUE(waitForEndings(first, 1));
    ASSERT_TRUE(waitForEndings(second, 1));
    // Kept as a message value so that it can be compared with the second reply directly; it
    // becomes a number at the end of the test.
    const auto pid = first.reply(0)->message()["identify"]["pid"];
    EXPECT_EQ(second.reply(0)->message()["identify"]["pid"], pid);

    // Started directly, past the launcher, which would have shared the running instance. The
    // intruder has to notice by itself that the name is taken.
    const auto intruder = xpc::startServiceProcess(*xpc::serviceExecutable(kTestServiceName));
    EXPECT_FALSE(test::waitForReadiness(intruder)) << "a second instance never listens";
    EXPECT_EQ(test::waitForExit(intruder), 1);
    EXPECT_EQ(identify(first), pid.get<pid_t>()) << "the first instance still serves";
}

TEST_F(XPCServiceTest, ServiceThatNeverListensFailsWithinTheBounds) {
    using namespace std::chrono_literals;
    ::setenv("VELL_TEST_SERVICE_STALLS", "1", 1);
    // The bound of 4 seconds has to stay below the launcher's own, or the two failures could not
    // be told apart.
    test::RecordingSession client(kTestServiceName, loop, XPCPeerRequirement::isFromSameTeam(), 4s);
    client.send({{"identify", XPCMessage::object()}});
    // A process receives its environment when it starts, so the variable has to stay set up to
    // here and can be removed afterwards without waking the stalled service.
    time.runUntilIdle();  // the launcher has started the service
    ::unsetenv("VELL_TEST_SERVICE_STALLS");

    // The test's clock is moved by hand, so the bounds pass without real waiting. First the
    // request alone fails, while the session still hopes for the launch.
    time.advance(4s);
    EXPECT_EQ(errorOf(client, 0), Code::timedOut) << "the request's bound includes the launch";
    EXPECT_TRUE(client.cancellations().empty());
    // Together with the 4 seconds above this reaches the launch bound exactly, and now the session
    // itself ends.
    time.advance(xpc::ServiceLauncher::kLaunchBound - 4s);
    ASSERT_EQ(client.cancellations().size(), 1U);
    EXPECT_EQ(client.cancellations().front().code(), Code::launchFailed);
}

TEST_F(XPCServiceTest, ServiceMissingFromTheBundleEndsTheSession) {
    test::RecordingSession client("com.dravik.Vell.NoSuchService", loop);
    client.send({{"start", XPCMessage::object()}});
    // The request and the session both end, as there is no executable that a later message could
    // start.
    ASSERT_TRUE(waitForEndings(client, 1, 1));
    EXPECT_EQ(errorOf(client, 0), Code::serviceNotFound);
    EXPECT_EQ(client.cancellations().front().code(), Code::serviceNotFound);
}

}  // namespace
}  // namespace vell
