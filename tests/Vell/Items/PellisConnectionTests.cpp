/*
 * Tests the client side of the Pellis service: handing over the log file, starting the service,
 * and asking which process each window belongs to. A connection sends its requests through a
 * session slot that makes a new session when it is empty. A log configuration that was refused
 * stays owed and is offered again in rounds of three attempts, two seconds apart, without holding
 * up other requests. The tests also cover cancelled callers, closing with a request in flight, and
 * answers that arrive late or in the wrong shape. Time moves only when a test advances it, so
 * pauses and time-outs are exact.
 */
#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/WireFrame.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"
#include "Vell/Items/PellisConnection.h"
#include "Vell/Items/ServiceSession.h"
#include "tests/Support/RawEndpoint.h"
#include "tests/Vell/Items/Support/FakeService.h"
#include "tests/Vell/Items/Support/ServiceAnswers.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::AllOf;
using ::testing::Not;
using ::testing::StartsWith;
using SourcePIDList = std::vector<std::optional<ProcessID>>;

constexpr const char* kServiceName = Pellis::kServiceName;
const std::string kCreatingSession =
    "getOrCreateSession: creating new XPC session for service 'com.dravik.Vell.Pellis'";
const std::string kConfigurationRefused = "configureLogging request returned nil";

// Window numbers run from 1 to the count, all with the same owner. The usual answer pairs window 1
// with process 1001, window 2 with 1002 and so on, which makes a mixed-up order visible.
std::vector<WindowInfo> windows(std::size_t count) {
    std::vector<WindowInfo> records;
    for (std::size_t i = 1; i <= count; ++i) {
        WindowInfo record;
        record.windowID = static_cast<WindowID>(i);
        record.ownerPID = 77;
        records.push_back(record);
    }
    return records;
}

// Like a service that cannot attach to the log file: the configuration gets no answer.
std::optional<XPCMessage> refuseConfiguration(const XPCMessage& request) {
    // Returning no value means that no answer is sent. Other requests are answered as usual, so
    // only the configuration fails.
    if (test::caseOf(request) == "configureLogging") return std::nullopt;
    return test::pellisAnswer(request);
}

class PellisConnectionTest : public test::ServiceClientFixture {
protected:
    PellisConnectionTest() : ServiceClientFixture("Pellis.Connection") {}

    // The caller owns the service and has to hold on to it for as long as the connection should
    // find one.
    std::unique_ptr<test::FakeService> serve(test::FakeService::Script script) {
        return std::make_unique<test::FakeService>(kServiceName, std::move(script));
    }

    // Waits until the configuration has been refused `count` times in all.
    bool waitForRefusals(std::size_t count) {
        // Counts log lines since the start of the test, so a second round of attempts goes on from
        // 4 and does not begin at 1 again. It counts refusals as the client has seen them, not
        // requests as the service received them.
        return waitUntil([&] { return countOf(kConfigurationRefused) >= count; });
    }

    Pellis::Connection connection{logger};
};

TEST_F(PellisConnectionTest, StartHandsTheServiceTheLogFileThenStartsIt) {
    const auto service = serve(test::pellisAnswer);
    finish(connection.start());

    const auto requests = service->requests();
    // Stops on any other list, because the lines below take the first request apart. The order
    // matters: the service gets its log file before it is started.
    ASSERT_EQ(service->requestCases(), (std::vector<std::string>{"configureLogging", "start"}));
    const auto configuration =
        std::get<Pellis::Request::ConfigureLogging>(Pellis::Request::decode(requests[0]).payload);
    EXPECT_EQ(configuration.filePath, logger->currentLogFile()->string());
    EXPECT_EQ(configuration.rotationPolicy, logger->rotationPolicy());
    EXPECT_THAT(messages(), Contains("Starting Pellis connection"));
    EXPECT_THAT(errors(), ElementsAre());

    // Five times the pause between attempts, long enough for a background sync to show itself if
    // one had been left running.
    time.advance(10s);
    EXPECT_EQ(service->requests().size(), 2u) << "no background sync after an accepted configuration";
}

// A service that refuses the log file never answers the configuration; start() must still start it and return.
TEST_F(PellisConnectionTest, StartGoesOnWhenTheConfigurationIsRefusedAndRetriesInTheBackground) {
    const auto service = serve(refuseConfiguration);
    finish(connection.start());

    EXPECT_EQ(service->countOf("start"), 1u);
    EXPECT_THAT(errors(), AllOf(Contains(StartsWith("XPC session send failed for request configureLogging")),
                                Contains(kConfigurationRefused)));
    EXPECT_THAT(errors(), Not(Contains(StartsWith("Start request"))));

    // The first background attempt follows without any pause; only the second and third wait two
    // seconds each. Together with the one made by start() that gives four refusals.
    ASSERT_TRUE(waitForRefusals(2)) << "the background sync's first attempt";
    time.advance(2s);
    ASSERT_TRUE(waitForRefusals(3));
    time.advance(2s);
    ASSERT_TRUE(waitForRefusals(4));
    time.advance(10s);
    EXPECT_EQ(service->countOf("configureLogging"), 4u) << "one attempt by start(), three by the background sync";
}

// Nothing ever comes back: every exchange ends at the session's request time-out, so start() returns.
TEST_F(PellisConnectionTest, StartReturnsWhenTheServiceNeverAnswers) {
    // Accepts the connection but never replies, unlike the fake service that refuses one kind of
    // request.
    test::RawEndpoint endpoint(kServiceName);
    auto starting = startTask(loop, connection.start());
    time.runUntilIdle();
    auto peer = endpoint.accept();
    EXPECT_EQ(test::caseOf(*decodeMessage(peer.receive().body)), "configureLogging");

    // The requests go out one after the other, so start() needs two time-outs to return: the first
    // ends the configuration, and the second ends the start request that is sent after it.
    time.advance(XPCSession::kDefaultRequestTimeout);
    EXPECT_FALSE(starting.isFinished()) << "start is sent after the configuration failed";
    time.advance(XPCSession::kDefaultRequestTimeout);
    ASSERT_TRUE(waitUntil([&] { return starting.isFinished(); }));
    EXPECT_THAT(errors(), AllOf(Contains(StartsWith("XPC session send failed for request start: Request timed out")),
                                Contains("Start request returned nil")));

    // Leaves room for the three background attempts, each of which can end only by its own
    // time-out. One refusal from start() and three from the sync make four.
    time.advance(3 * XPCSession::kDefaultRequestTimeout);
    EXPECT_EQ(countOf(kConfigurationRefused), 4u) << "the background sync gives up after three attempts";
}

TEST_F(PellisConnectionTest, ARefusedConfigurationIsOfferedThreeTimesTwoSecondsApartThenStaysOwed) {
    const auto service = serve(refuseConfiguration);
    auto syncing = startTask(loop, connection.syncLogging());
    ASSERT_TRUE(waitForRefusals(1));
    // One millisecond short of the pause nothing may have been sent; the millisecond added next
    // brings the second attempt.
    time.advance(2s - 1ms);
    EXPECT_EQ(service->countOf("configureLogging"), 1u);
    time.advance(1ms);
    ASSERT_TRUE(waitForRefusals(2));
    time.advance(2s);
    ASSERT_TRUE(waitForRefusals(3));
    ASSERT_TRUE(waitUntil([&] { return syncing.isFinished(); }));
    time.advance(10s);
    EXPECT_EQ(service->countOf("configureLogging"), 3u);

    // Still owed: the next item request starts another round of three, without waiting for it.
    EXPECT_EQ(finish(connection.sourcePIDs(windows(2))), (SourcePIDList{1001, 1002}));
    // The count goes on from the first round, so 4, 5 and 6 are the three attempts of the second
    // one.
    ASSERT_TRUE(waitForRefusals(4));
    time.advance(2s);
    ASSERT_TRUE(waitForRefusals(5));
    time.advance(2s);
    ASSERT_TRUE(waitForRefusals(6));
    time.advance(10s);
    EXPECT_EQ(service->countOf("configureLogging"), 6u);
}

// After an accepted configuration that was asked for again meanwhile, the loop counts three attempts afresh.
TEST_F(PellisConnectionTest, AnAcceptedConfigurationOwedAgainStartsAFreshCountOfThree) {
    std::atomic<int> configurations{0};
    const auto service = serve([&](const XPCMessage& request) -> std::optional<XPCMessage> {
        if (test::caseOf(request) != "configureLogging") return test::pellisAnswer(request);
        // Accepts the second configuration only and refuses the first and all later ones.
        if (++configurations != 2) return std::nullopt;
        // Asks for another sync while this answer is on its way; the main loop runs the ask first.
        loop.post([this] { startTask(loop, connection.syncLogging()).detach(); });
        return test::pellisAnswer(request);
    });
    // The order is refused, accepted, then three times refused. That makes five requests but four
    // refusals, so the number awaited below lags one behind the requests from the second attempt
    // on. Had the count of three not begun afresh, the loop would have ended after its third
    // request.
    auto syncing = startTask(loop, connection.syncLogging());
    ASSERT_TRUE(waitForRefusals(1));
    time.advance(2s);
    ASSERT_TRUE(waitForRefusals(2)) << "the accepted second attempt, then at once a third";
    time.advance(2s);
    ASSERT_TRUE(waitForRefusals(3));
    time.advance(2s);
    ASSERT_TRUE(waitForRefusals(4));
    ASSERT_TRUE(waitUntil([&] { return syncing.isFinished(); }));
    time.advance(10s);
    EXPECT_EQ(configurations, 5);
}

// start() sends the configuration itself, so a sync loop waiting to try again has nothing left to send.
TEST_F(PellisConnectionTest, AConfigurationSentByStartEndsTheWaitingSyncLoop) {
    std::atomic<int> configurations{0};
    const auto service = serve([&](const XPCMessage& request) -> std::optional<XPCMessage> {
        if (test::caseOf(request) == "configureLogging" && ++configurations == 1) return std::nullopt;
        return test::pellisAnswer(request);
    });
    auto syncing = startTask(loop, connection.syncLogging());
    ASSERT_TRUE(waitForRefusals(1));
    // The sync loop is in its two-second pause at this point, so this configuration is the second
    // request, and it is accepted.
    finish(connection.start());
    EXPECT_EQ(configurations, 2);

    // The loop wakes after its pause, finds that nothing is owed any more and ends without a third
    // request.
    time.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return syncing.isFinished(); }));
    time.advance(10s);
    EXPECT_EQ(configurations, 2);
}

TEST_F(PellisConnectionTest, SourcePIDsAnswersOneEntryPerWindowInTheRequestsOrder) {
    const auto service = serve([](const XPCMessage& request) -> std::optional<XPCMessage> {
        if (test::caseOf(request) != "sourcePIDs") return test::pellisAnswer(request);
        return Pellis::Response::sourcePIDs({1003, std::nullopt, 1001}).encoded();
    });
    auto records = windows(3);
    // Turns the windows into 3, 2, 1. A client that sorted them, or paired answers by window
    // number, would give another list than the one expected below.
    std::reverse(records.begin(), records.end());

    EXPECT_EQ(finish(connection.sourcePIDs(records)), (SourcePIDList{1003, std::nullopt, 1001}));
    // Asking for owners sends no configuration along when none is owed.
    ASSERT_EQ(service->requestCases(), std::vector<std::string>{"sourcePIDs"});
    const auto request = Pellis::Request::decode(service->requests()[0]);
    EXPECT_EQ(std::get<Pellis::Request::SourcePIDs>(request.payload).windows, records);
    EXPECT_THAT(errors(), ElementsAre());
}

// A reply that is no answer to the batch gives every window no owner, with an error; an answer of another length
// comes back as the service sent it, and only the pairing with the windows turns it down.
TEST_F(PellisConnectionTest, RepliesThatAreNoAnswerGiveNoOwnersAndAnswersOfAnotherLengthPairWithNoWindow) {
    // Parentheses and braces mean different things here: SourcePIDList(3) is three empty entries,
    // while SourcePIDList{1001, 1002} holds just those two. Rows without an error expect the log
    // to stay as it was.
    const struct {
        const char* name;
        XPCMessage answer;
        SourcePIDList returned;
        std::optional<std::string> error;
    } cases[] = {
        {"another case", Pellis::Response::configureLogging().encoded(), SourcePIDList(3),
         "Source PIDs batch request returned invalid response " + Pellis::Response::configureLogging().description()},
        {"one entry short", Pellis::Response::sourcePIDs({1001, 1002}).encoded(), SourcePIDList{1001, 1002},
         std::nullopt},
        {"one entry too many", Pellis::Response::sourcePIDs({1001, 1002, 1003, 1004}).encoded(),
         SourcePIDList{1001, 1002, 1003, 1004}, std::nullopt},
        {"not a response", XPCMessage{{"sourcePIDs", {{"_0", "many"}}}}, SourcePIDList(3),
         "Source PIDs batch request returned nil"},
    };
    // Chooses the row the service answers from. Each request is finished before the loop moves on,
    // so an answer cannot come from the next row.
    std::atomic<std::size_t> current{0};
    const auto service = serve([&](const XPCMessage&) { return std::optional(cases[current].answer); });
    for (; current < std::size(cases); ++current) {
        const auto& testCase = cases[current];
        const auto errorsBefore = errors().size();
        const SourcePIDList answer = finish(connection.sourcePIDs(windows(3)));
        EXPECT_EQ(answer, testCase.returned) << testCase.name;
        // The pairing gives a value only when there is exactly one entry for each of the three
        // windows. A list of two or four is refused whole instead of being matched up in part.
        EXPECT_EQ(Pellis::entriesForWindows(answer, 3).has_value(), answer.size() == 3) << testCase.name;
        const auto errorsNow = errors();
        if (testCase.error) {
            EXPECT_THAT(errorsNow, Contains(*testCase.error)) << testCase.name;
        } else {
            EXPECT_EQ(errorsNow.size(), errorsBefore) << testCase.name;
        }
    }
    EXPECT_THAT(errors(), Contains(StartsWith("XPC reply decode failed for request sourcePIDs")));
}

TEST_F(PellisConnectionTest, ACancelledCallerGetsNoOwnersAtOnceAndTheLateAnswerIsDropped) {
    const auto service = serve(test::pellisAnswer);
    // Keeps the request in flight, so that the cancellation arrives while the caller is still
    // waiting.
    service->holdAnswers();
    auto asking = startTask(loop, connection.sourcePIDs(windows(2)));
    ASSERT_TRUE(waitUntil([&] { return service->countOf("sourcePIDs") == 1; }));
    asking.cancel();
    ASSERT_TRUE(waitUntil([&] { return asking.isFinished(); }));
    // Cancelling raises no exception: the caller gets one empty entry for each of its two windows.
    EXPECT_EQ(asking.result(), SourcePIDList(2));
    EXPECT_THAT(errors(), ElementsAre("Source PIDs batch request returned nil"));

    service->releaseAnswers();
    // The connection can still be used, and the late answer with two entries must not be taken for
    // the answer to this request for one window.
    EXPECT_EQ(finish(connection.sourcePIDs(windows(1))), SourcePIDList{1001}) << "answered after the late one";
    time.runUntilIdle();
    EXPECT_THAT(errors(), ElementsAre("Source PIDs batch request returned nil"));
}

// Destroying the connection ends the wait of a request in flight at once, on the caller's own loop: the answer that
// comes later on the plumbing's thread finds nobody waiting, so it never resumes a caller whose owner and loop may
// be gone by then.
TEST_F(PellisConnectionTest, DestroyingTheConnectionEndsTheWaitInFlightAndTheLateAnswerFindsNobody) {
    const auto service = serve(test::pellisAnswer);
    service->holdAnswers();
    // A connection of its own, because the fixture's lives until the test ends and this one has to
    // go while its request is still open.
    auto closing = std::make_unique<Pellis::Connection>(logger);
    auto asking = startTask(loop, closing->sourcePIDs(windows(2)));
    ASSERT_TRUE(waitUntil([&] { return service->countOf("sourcePIDs") == 1; }));
    EXPECT_EQ(closing->exchangesInFlight(), 1);

    closing.reset();
    ASSERT_TRUE(waitUntil([&] { return asking.isFinished(); }));
    // A closed connection is told apart from a cancelled request: the caller gets an exception
    // here, not a list of empty entries.
    EXPECT_THROW(asking.result(), ClientClosedError);

    service->releaseAnswers();
    time.runUntilIdle();
    // Closing is no failure of the service, so neither the session nor the request may log an
    // error, even after the late answer.
    EXPECT_THAT(errors(), Not(Contains(StartsWith("XPC session send failed for request sourcePIDs"))));
    EXPECT_THAT(errors(), Not(Contains(StartsWith("Source PIDs batch request returned"))));
}

TEST_F(PellisConnectionTest, EachSessionItMakesIsNarrated) {
    const auto service = serve(test::pellisAnswer);
    EXPECT_EQ(finish(connection.sourcePIDs(windows(1))), SourcePIDList{1001});
    EXPECT_EQ(countOf(kCreatingSession), 1u);
    EXPECT_THAT(messages(), Contains("getOrCreateSession: XPC session activated successfully"));
}

// Only the session in the slot may empty it: the handler of one that was replaced leaves its successor alone.
TEST_F(PellisConnectionTest, TheCancellationOfAReplacedSessionLeavesTheNewOneInPlace) {
    std::atomic<int> invalidations{0};
    // The first text is the prefix of the log line awaited below, which shows that the handler of
    // the old session has run. Narration of new sessions is turned off here.
    const ServiceSession::Texts texts{.cancelled = "Session was cancelled with error ",
                                      .creationFailed = "Failed to get or create XPC session: ",
                                      .narratesCreation = false};
    ServiceSession slot(kServiceName, GlobalQueue::userInteractive(), DiagLog("Pellis.Connection", logger), texts,
                        [&] { ++invalidations; });
    const auto replaced = slot.current();
    ASSERT_TRUE(replaced);
    // Taken out of the slot, as a recycle does; its handler runs late, after a successor is in place.
    slot.cancel("replaced");
    // The slot reports the loss at once, before the session's own handler has run.
    EXPECT_EQ(invalidations, 1);
    const auto current = slot.current();
    ASSERT_NE(current, replaced);

    // Waits for the old session's handler and then lets remaining work finish. If that handler
    // emptied the slot without checking whose session is in it, the successor would be lost and
    // the count would rise to 2.
    ASSERT_TRUE(waitUntil([&] { return countOf("Session was cancelled with error Session cancelled: replaced") == 1; }));
    time.runUntilIdle();
    EXPECT_EQ(slot.current(), current);
    EXPECT_EQ(invalidations, 1);

    // Cancels the session itself and not the slot. This time the handler finds its own session in
    // place, so it empties the slot and reports the second invalidation.
    current->cancel("gone");
    ASSERT_TRUE(waitUntil([&] { return invalidations == 2; }));
    EXPECT_NE(slot.current(), current) << "the slot was emptied, so a new session is made";
}

}  // namespace
}  // namespace vell
