/*
 * Drives a real client session against a socket end that the test plays itself, and checks how
 * requests and the session end. The usual path is: send pings, accept the connection, read the
 * frames, then answer, stay silent, break off or cancel, and wait until the expected endings are
 * recorded. Time is moved by hand through the fixture's `time`, so time-outs are exact and need no
 * real waiting. The last two tests use a bare session, because they check its release and the
 * steps before and just after activation.
 */
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/WireFrame.h"
#include "tests/Support/RawEndpoint.h"
#include "tests/Platform/XPC/Support/XPCTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace vell {
namespace {

using namespace std::chrono_literals;
using Code = XPCError::Code;
using test::kTestServiceName;
using xpc::FrameKind;
using xpc::WireFrame;

// The service's end is played by hand here, so the test decides when and how it answers.
class XPCSessionTest : public test::XPCTest {
protected:
    // Builds a keyed container, so `ping(3)` is `{"ping": 3}`; the number lets a test tell its
    // requests apart.
    static XPCMessage ping(int number) { return {{"ping", number}}; }

    // Copies the request's id into the reply, since the id is what ties an answer to its request
    // when several are in flight.
    static WireFrame replyTo(const WireFrame& request, const XPCMessage& message) {
        return {FrameKind::reply, request.requestId, encodeMessage(message)};
    }

    // Built with the fixture before each test body runs, so the service name has an endpoint
    // before a client is created.
    test::RawEndpoint endpoint{kTestServiceName};
};

// Five requests are sent before the endpoint accepts, so they must survive until the connection is
// taken up, and in order.
TEST_F(XPCSessionTest, RequestsGoOutInTheOrderSentAndEachGetsItsOwnReply) {
    test::RecordingSession client(kTestServiceName, loop);
    for (int i = 0; i < 5; ++i) client.send(ping(i));
    auto connection = endpoint.accept();
    std::vector<WireFrame> requests;
    for (int i = 0; i < 5; ++i) {
        requests.push_back(connection.receive());
        EXPECT_EQ(requests.back().kind, FrameKind::request);
        EXPECT_EQ(decodeMessage(requests.back().body), ping(i));
    }
    // Answers go out last to first, so ping 4 is answered first. Matching by order of arrival
    // would put answer 4 at index 0; the check below wants answer i at index i.
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        connection.send(replyTo(*request, {{"answer", decodeMessage(request->body)->at("ping")}}));
    }
    ASSERT_TRUE(waitForEndings(client, 5));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client.reply(static_cast<std::size_t>(i))->message(), (XPCMessage{{"answer", i}}));
    // Five calls for five requests show that no handler ran twice.
    EXPECT_EQ(client.replyHandlerCalls(), 5U);
}

// Uses a bound of 5 s and keeps the unanswered frame, so that its answer can be sent after the
// request has failed.
TEST_F(XPCSessionTest, RequestFailsWhenItsBoundPassesAndTheSessionGoesOn) {
    test::RecordingSession client(kTestServiceName, loop, XPCPeerRequirement::isFromSameTeam(), 5s);
    client.send(ping(1));
    auto connection = endpoint.accept();
    const auto late = connection.receive();

    // Stops at 4999 ms, where the request must still be open; the next millisecond reaches 5000 ms
    // and must end it, so the bound itself already counts as passed.
    time.advance(5s - 1ms);
    EXPECT_FALSE(client.reply(0)) << "still within its bound";
    time.advance(1ms);
    EXPECT_EQ(errorOf(client, 0), Code::timedOut);

    // The late answer travels ahead of the prompt one on the same connection, so the client has to
    // get past it before request 1 can end. Two handler calls in all then prove that it reached no
    // handler.
    connection.send(replyTo(late, {{"late", true}}));
    client.send(ping(2));
    connection.send(replyTo(connection.receive(), {{"prompt", true}}));
    ASSERT_TRUE(waitForEndings(client, 2));
    EXPECT_EQ(client.reply(1)->message(), (XPCMessage{{"prompt", true}})) << "the late answer went to nobody";
    EXPECT_EQ(client.replyHandlerCalls(), 2U);
    EXPECT_TRUE(client.cancellations().empty());
}

// A `noReply` frame carries just the id of the request it ends and an empty body. The second
// request is answered normally, which shows that the connection outlives the first one's failure.
TEST_F(XPCSessionTest, NoReplyFailsOnlyItsOwnRequestAtOnce) {
    test::RecordingSession client(kTestServiceName, loop);
    client.send(ping(1));
    client.send(ping(2));
    auto connection = endpoint.accept();
    const auto first = connection.receive();
    connection.send({FrameKind::noReply, first.requestId, {}});
    connection.send(replyTo(connection.receive(), {{"second", true}}));
    // The clock is not advanced before this wait, so the first request cannot have ended through
    // its time-out.
    ASSERT_TRUE(waitForEndings(client, 2));  // no time has passed
    EXPECT_EQ(errorOf(client, 0), Code::noReply);
    EXPECT_EQ(client.reply(1)->message(), (XPCMessage{{"second", true}}));
    EXPECT_TRUE(client.cancellations().empty());
}

// Checks that losing the connection ends the session for good: open requests fail, later ones fail
// too, and the cancellation handler runs once.
TEST_F(XPCSessionTest, BrokenSessionFailsEveryRequestInFlightAndEndsOnce) {
    test::RecordingSession client(kTestServiceName, loop);
    for (int i = 0; i < 3; ++i) client.send(ping(i));
    auto connection = endpoint.accept();
    // Reading all three frames before closing makes sure the requests have really gone out when
    // the connection breaks.
    for (int i = 0; i < 3; ++i) connection.receive();
    connection.close();

    ASSERT_TRUE(waitForEndings(client, 3, 1));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(errorOf(client, i), Code::interrupted) << i;
    EXPECT_EQ(client.cancellations().front().code(), Code::interrupted);

    // This is the fourth request, so its result is at index 3 although its ping number is 4.
    client.send(ping(4));
    ASSERT_TRUE(waitForEndings(client, 4));
    EXPECT_EQ(errorOf(client, 3), Code::interrupted) << "an ended session fails new requests at once";
    EXPECT_FALSE(endpoint.hasWaitingConnection()) << "an ended session never connects again";

    client.cancel("too late");
    // Moves past the default bound of all the requests, so a timer left over from one of them
    // would fire now and raise the call count above 4.
    time.advance(XPCSession::kDefaultRequestTimeout);
    EXPECT_EQ(client.cancellations().size(), 1U);
    EXPECT_EQ(client.replyHandlerCalls(), 4U) << "no time-out fires for a request that has already ended";
}

TEST_F(XPCSessionTest, MalformedTrafficFromTheServiceBreaksTheSession) {
    // Wraps a body in an otherwise well-formed frame, so that each case built with it is wrong in
    // one respect.
    const auto frameBytes = [](FrameKind kind, std::vector<std::uint8_t> body) {
        return xpc::encodeFrame({kind, 1, std::move(body)});
    };
    auto unknownKind = frameBytes(FrameKind::reply, encodeMessage({{"ok", true}}));
    // Index 4 is the kind, right after the four length bytes; the body stays a valid message, so
    // the kind alone is at fault.
    unknownKind[4] = 9;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"impossible length", {0xff, 0xff, 0xff, 0xff, 2}},
        {"unknown kind", unknownKind},
        {"reply that is no CBOR", frameBytes(FrameKind::reply, {0xff, 0x00})},
        {"reply that is no keyed container", frameBytes(FrameKind::reply, XPCMessage::to_cbor(XPCMessage::array({1})))},
        {"reply claiming a list of 2^64 - 1 items",
         frameBytes(FrameKind::reply, {0x9b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        {"reply nested a hundred thousand lists deep", frameBytes(FrameKind::reply, std::vector<std::uint8_t>(100'000, 0x81))},
        {"request sent by the service",
         frameBytes(FrameKind::request, encodeMessage({{"start", XPCMessage::object()}}))},
    };
    // Each case needs a fresh client and connection, because the bad bytes end the session they
    // are sent to. One request is in flight, so both its failure and the session's ending can be
    // seen.
    for (const auto& testCase : cases) {
        test::RecordingSession client(kTestServiceName, loop);
        client.send(ping(1));
        auto connection = endpoint.accept();
        connection.receive();
        connection.sendBytes(testCase.bytes);
        ASSERT_TRUE(waitForEndings(client, 1, 1)) << testCase.name;
        EXPECT_EQ(errorOf(client, 0), Code::interrupted) << testCase.name;
        EXPECT_TRUE(connection.isClosedByClient()) << testCase.name;
    }
}

// Both requests are read first, so they are in flight when the cancel comes. Its reason must then
// appear in the error text of each.
TEST_F(XPCSessionTest, CancelFailsRequestsInFlightWithItsReasonAndEndsOnce) {
    test::RecordingSession client(kTestServiceName, loop);
    client.send(ping(1));
    client.send(ping(2));
    auto connection = endpoint.accept();
    connection.receive();
    connection.receive();

    client.cancel("retry after interruption");
    ASSERT_TRUE(waitForEndings(client, 2, 1));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(errorOf(client, i), Code::cancelled);
        EXPECT_NE(std::string(client.reply(i)->error().what()).find("retry after interruption"), std::string::npos);
    }
    EXPECT_EQ(client.cancellations().front().code(), Code::cancelled);
    EXPECT_TRUE(connection.isClosedByClient());

    client.cancel("again");
    // Runs whatever is still queued, so a second cancellation report would have arrived before the
    // count is checked.
    time.runUntilIdle();
    EXPECT_EQ(client.cancellations().size(), 1U);
}

// The results are declared outside the inner block because the handlers write to them by reference
// and may run on the loop after the session is destroyed.
TEST_F(XPCSessionTest, ReleasingASessionCancelsIt) {
    std::optional<XPCReply> ending;
    std::vector<XPCError> cancellations;
    std::optional<test::RawConnection> connection;  // kept open: the session must end by its release alone
    {
        XPCSession session(kTestServiceName, [&](const XPCError& error) { cancellations.push_back(error); });
        session.setTargetExecutor(loop);
        session.setPeerRequirement(XPCPeerRequirement::isFromSameTeam());
        session.activate();
        session.send(ping(1), [&](XPCReply result) { ending = std::move(result); });
        connection.emplace(endpoint.accept());
        connection->receive();
    }
    ASSERT_TRUE(waitUntil([&] { return ending && !cancellations.empty(); }));
    ASSERT_FALSE(ending->hasMessage());
    EXPECT_EQ(ending->error().code(), Code::cancelled);
    EXPECT_EQ(cancellations.size(), 1U);
    EXPECT_EQ(cancellations.front().code(), Code::cancelled);
}

// Walks one session through its set-up in the wrong order, expecting a specific error at each
// step. Failed calls must leave it usable, since the same object is activated successfully further
// down.
TEST_F(XPCSessionTest, MistakesAreCaughtBeforeAnythingConnects) {
    for (const char* name : {"", "Pellis", "com.dravik/Vell", "../com.dravik.Vell"}) {
        try {
            XPCSession session(name, {});
            ADD_FAILURE() << "made a session for \"" << name << '"';
        } catch (const XPCError& error) {
            EXPECT_EQ(error.code(), Code::invalidServiceName) << name;
        }
    }

    XPCSession session(kTestServiceName, {});
    session.setTargetExecutor(loop);
    // Fails the test both when the step throws nothing and when it throws another code.
    const auto expectFailure = [](const std::function<void()>& step, Code code) {
        try {
            step();
            ADD_FAILURE() << XPCError::describe(code) << " was expected";
        } catch (const XPCError& error) {
            EXPECT_EQ(error.code(), code);
        }
    };
    const auto ignore = [](XPCReply) {};
    expectFailure([&] { session.send(ping(1), ignore); }, Code::inactive);
    expectFailure([&] { session.activate(); }, Code::noPeerRequirement);
    // A requirement is now set, but it names no team to compare with, so activation fails with a
    // different code than before.
    session.setPeerRequirement(XPCPeerRequirement::sameTeamAs(std::nullopt));
    expectFailure([&] { session.activate(); }, Code::noTeamIdentifier);

    session.setPeerRequirement(XPCPeerRequirement::isFromSameTeam());
    session.activate();
    // The time-out has to be set before activation; afterwards the setter throws.
    EXPECT_THROW(session.setRequestTimeout(1s), std::logic_error);
    // A message must be a keyed container, so a list is refused at the call and the handler is not
    // needed.
    expectFailure([&] { session.send(XPCMessage::array({1}), ignore); }, Code::invalidMessage);
    time.runUntilIdle();
    EXPECT_FALSE(endpoint.hasWaitingConnection()) << "activation alone connects nowhere";
}

}  // namespace
}  // namespace vell
