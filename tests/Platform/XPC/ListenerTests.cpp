/*
 * Runs listeners and their clients in one process, talking through the service's Unix socket. A
 * listener checks the peer against its requirement, offers the session to a handler that accepts
 * or rejects it, and passes each message of an accepted session to the message handler, whose
 * result becomes the answer. Clients record replies and cancellations, and waitForEndings() has to
 * succeed before a test reads them. A service name belongs to one listener at a time, so a test
 * must cancel or destroy a listener before it can listen under that name again.
 */
#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/UnixSocket.h"
#include "Platform/XPC/WireFrame.h"
#include "Platform/XPC/XPCListener.h"
#include "tests/Platform/XPC/Support/XPCTest.h"
#include "tests/Support/BlockingFrames.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace vell {
namespace {

using Code = XPCError::Code;
using test::kTestServiceName;

// A listener in the test process itself: the test runner lives in the test bundle and carries the build's team,
// so its own sessions meet every requirement of the build's team.
class XPCListenerTest : public test::XPCTest {
protected:
    // The message handler wraps what it received under "handled", so a reply shows both that the
    // handler ran and that the request arrived whole. The handlers use `this`, so the listener
    // must not outlive the fixture.
    std::unique_ptr<XPCListener> listen(XPCPeerRequirement requirement = XPCPeerRequirement::isFromSameTeam()) {
        return std::make_unique<XPCListener>(
            kTestServiceName, std::move(requirement), [this](const XPCIncomingSessionRequest& request) {
                ++sessionsOffered;
                return request.accept([](const XPCMessage& message) { return XPCMessage{{"handled", message}}; });
            });
    }

    // A listener that answers nothing, under another service's name.
    static std::unique_ptr<XPCListener> listenAs(const char* serviceName) {
        return std::make_unique<XPCListener>(serviceName, XPCPeerRequirement::isFromSameTeam(),
                                             [](const XPCIncomingSessionRequest& request) { return request.reject("unused"); });
    }

    // Counts the sessions that got past the listener's requirement, as the session handler is not
    // called for peers turned away before. It is atomic so that the handler may count on a thread
    // other than the test's.
    std::atomic<int> sessionsOffered{0};
};

TEST_F(XPCListenerTest, EachSideTurnsAwayPeersOutsideItsRequirement) {
    const auto sameTeam = XPCPeerRequirement::isFromSameTeam();
    const auto otherTeam = XPCPeerRequirement::sameTeamAs(VELL_OTHER_TEAM_IDENTIFIER);
    // A requirement built from no team at all; this process has one, so it does not qualify.
    const auto adHoc = XPCPeerRequirement::sameTeamAs(std::nullopt);
    // A client turned away by the listener sees only that the connection ended, hence interrupted.
    // A client that does the refusing itself knows why and reports peerRejected. In that last case
    // the listener may or may not have offered the session before the client leaves, so nothing is
    // checked.
    const struct {
        const char* name;
        XPCPeerRequirement listenerRequires;
        XPCPeerRequirement clientRequires;
        std::optional<Code> failure;  // none: answered
        std::optional<bool> offered;  // whether the listener's session handler saw the client, where that is certain
    } cases[] = {
        {"both of the build's team", sameTeam, sameTeam, std::nullopt, true},
        {"ad-hoc listener", adHoc, sameTeam, Code::interrupted, false},
        {"listener of another team", otherTeam, sameTeam, Code::interrupted, false},
        {"client requiring another team", sameTeam, otherTeam, Code::peerRejected, std::nullopt},
    };
    for (const auto& testCase : cases) {
        sessionsOffered = 0;
        // Each round's listener is destroyed at the end of the round, after its client, which
        // frees the service name for the next round.
        const auto listener = listen(testCase.listenerRequires);
        test::RecordingSession client(kTestServiceName, loop, testCase.clientRequires);
        client.send({{"ping", 1}});
        ASSERT_TRUE(waitForEndings(client, 1)) << testCase.name;
        if (testCase.failure) {
            EXPECT_EQ(errorOf(client, 0), testCase.failure) << testCase.name;
            // The failed request and the cancellation of the session are recorded separately, so
            // the cancellation is waited for before front() is read. Both carry the same code.
            ASSERT_TRUE(waitForEndings(client, 1, 1)) << testCase.name;
            EXPECT_EQ(client.cancellations().front().code(), *testCase.failure) << testCase.name;
        } else {
            EXPECT_EQ(client.reply(0)->message(), (XPCMessage{{"handled", {{"ping", 1}}}})) << testCase.name;
        }
        if (testCase.offered) {
            EXPECT_EQ(sessionsOffered > 0, *testCase.offered) << testCase.name;
        }
    }
}

// A service that ends itself after answering asks for its end this way.
TEST_F(XPCListenerTest, WhatAHandlerAsksToRunAfterItsAnswerRunsOnceTheAnswerIsOutReplyOrNot) {
    std::atomic<int> ran{0};
    const XPCListener listener(kTestServiceName, XPCPeerRequirement::isFromSameTeam(),
                               [&](const XPCIncomingSessionRequest& request) {
                                   return request.accept([&](const XPCMessage& message) -> std::optional<XPCMessage> {
                                       // Registered before the handler decides how to answer, so
                                       // it has to run for the declined request as well as for the
                                       // large reply of 4 << 20 = 4,194,304 bytes.
                                       runAfterAnswer([&] { ++ran; });
                                       if (message.contains("decline")) return std::nullopt;
                                       // More than the socket takes at once: written over several turns.
                                       return XPCMessage{{"bytes", XPCMessage::binary(std::vector<std::uint8_t>(4 << 20))}};
                                   });
                               });
    test::RecordingSession client(kTestServiceName, loop);
    client.send({{"reply", 1}});
    client.send({{"decline", 1}});
    ASSERT_TRUE(waitForEndings(client, 2));
    EXPECT_TRUE(client.reply(0)->hasMessage());
    EXPECT_EQ(errorOf(client, 1), Code::noReply);
    // The client may have its answers before the service gets to the registered functions, so the
    // count is waited for instead of read at once.
    EXPECT_TRUE(waitUntil([&] { return ran == 2; }));
    EXPECT_THROW(runAfterAnswer([] {}), std::logic_error) << "outside a handler there is no answer to wait for";
}

TEST_F(XPCListenerTest, IncomingSessionHandlerSeesThePeerAndMayDecline) {
    std::atomic<pid_t> peer{0};
    const XPCListener listener(kTestServiceName, XPCPeerRequirement::isFromSameTeam(),
                               [&](const XPCIncomingSessionRequest& request) {
                                   peer = request.peerProcessIdentifier();
                                   return request.reject("not today");
                               });
    test::RecordingSession client(kTestServiceName, loop);
    client.send({{"ping", 1}});
    ASSERT_TRUE(waitForEndings(client, 1, 1));
    // The client lives in this same process, so the peer the listener sees is the test itself.
    EXPECT_EQ(peer, ::getpid());
    // The text given to reject() does not show in the code: the client sees interrupted, just as
    // when it fails the listener's requirement.
    EXPECT_EQ(errorOf(client, 0), Code::interrupted);
    EXPECT_EQ(client.cancellations().size(), 1U);
}

TEST_F(XPCListenerTest, HandlersThatFailOrReturnNoKeyedContainerAnswerNoReply) {
    const XPCListener listener(kTestServiceName, XPCPeerRequirement::isFromSameTeam(),
                               [](const XPCIncomingSessionRequest& request) {
                                   return request.accept([](const XPCMessage& message) -> std::optional<XPCMessage> {
                                       if (message.contains("throw")) throw std::runtime_error("handler failure");
                                       // An array is a valid message but no keyed container, so it
                                       // is not sent as a reply and counts as no answer.
                                       if (message.contains("list")) return XPCMessage::array({1, 2});
                                       if (message.contains("silence")) return std::nullopt;
                                       return XPCMessage{{"fine", true}};
                                   });
                               });
    test::RecordingSession client(kTestServiceName, loop);
    // The single key of each request picks the branch of the handler above. "fine" goes last, so
    // its reply shows that the session still works after three requests without an answer.
    for (const char* request : {"throw", "list", "silence", "fine"}) client.send({{request, XPCMessage::object()}});
    ASSERT_TRUE(waitForEndings(client, 4));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(errorOf(client, i), Code::noReply) << i;
    EXPECT_EQ(client.reply(3)->message(), (XPCMessage{{"fine", true}}));
    EXPECT_TRUE(client.cancellations().empty()) << "declining to answer leaves the session intact";
}

// A request that claims a list of 2^64 - 1 items once ended the whole service process.
TEST_F(XPCListenerTest, AMalformedRequestEndsOnlyTheSessionThatSentIt) {
    using namespace std::chrono_literals;
    const auto listener = listen();
    // A bare socket is used instead of a client session, so that the test decides the exact bytes
    // of the body.
    auto hostile = xpc::connectUnixSocket(xpc::ServiceEndpoint::forService(kTestServiceName).socketPath);
    ASSERT_TRUE(hostile.socket);
    const std::vector<std::uint8_t> hugeList{0x9b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    // The frame around the body is well formed, so it gets through the frame reader and the
    // trouble starts only when the body is decoded.
    test::writeBytes(hostile.socket.get(), xpc::encodeFrame({xpc::FrameKind::request, 1, hugeList}), 10s);
    xpc::FrameReader reader;
    EXPECT_FALSE(test::readFrame(hostile.socket.get(), reader, 10s)) << "the listener closes that session";

    // A new session with the same listener has to be answered as usual, which shows that only the
    // sender's session was ended.
    test::RecordingSession client(kTestServiceName, loop);
    client.send({{"ping", 1}});
    ASSERT_TRUE(waitForEndings(client, 1));
    EXPECT_EQ(client.reply(0)->message(), (XPCMessage{{"handled", {{"ping", 1}}}}));
}

TEST_F(XPCListenerTest, OneListenerPerServiceName) {
    auto first = listen();
    try {
        // The name is claimed while the listener is being constructed, so the refusal comes as an
        // exception here and not later on a session.
        listen();
        ADD_FAILURE() << "a second listener took the name";
    } catch (const XPCError& error) {
        EXPECT_EQ(error.code(), Code::serviceAlreadyRunning);
    }
    // The object in `first` stays alive to the end of the test; cancel() alone has to free the
    // name, without waiting for the destructor.
    first->cancel();
    std::unique_ptr<XPCListener> second;
    EXPECT_NO_THROW(second = listen()) << "the name is free once the first listener is cancelled";
    EXPECT_THROW(listen(), XPCError) << "the second holds the lock of the lock file that stands there now";
}

TEST_F(XPCListenerTest, CancellingTheListenerEndsItsSessionsAndFreesTheName) {
    auto listener = listen();
    test::RecordingSession client(kTestServiceName, loop);
    client.send({{"ping", 1}});
    // A completed exchange makes sure that the session is established, so that cancelling ends a
    // live session and not one still connecting.
    ASSERT_TRUE(waitForEndings(client, 1));
    ASSERT_TRUE(client.reply(0)->hasMessage());

    listener->cancel();
    // The request was already answered, so the number of endings stays at 1 and only the
    // cancellation is new.
    ASSERT_TRUE(waitForEndings(client, 1, 1));
    EXPECT_EQ(client.cancellations().front().code(), Code::interrupted);
    // Nothing of it stays: neither its socket nor its lock, nor the runtime directory it left empty.
    const auto directory = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "vell";
    EXPECT_FALSE(std::filesystem::exists(directory)) << directory;
}

TEST_F(XPCListenerTest, ACancelledListenerLeavesTheRuntimeDirectoryToTheServicesStillThere) {
    // Held to the end of the test, so its socket stays in the shared runtime directory and the
    // other listener's cancellation must not clear that directory away.
    const auto other = listen();
    auto listener = listenAs("com.dravik.Vell.OtherService");
    listener->cancel();
    const auto endpoint = xpc::ServiceEndpoint::forService("com.dravik.Vell.OtherService");
    EXPECT_FALSE(std::filesystem::exists(endpoint.socketPath));
    EXPECT_FALSE(std::filesystem::exists(endpoint.lockPath));
    EXPECT_TRUE(std::filesystem::exists(xpc::ServiceEndpoint::forService(kTestServiceName).socketPath));
}

}  // namespace
}  // namespace vell
