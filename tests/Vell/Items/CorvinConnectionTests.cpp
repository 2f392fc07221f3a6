/*
 * Runs captures through a Corvin::Connection against a fake service in the test process and checks
 * both what the caller gets back and what the service was sent. The script given to the service
 * turns a request into an answer, or into none, while the connection's tasks run on the fixture's
 * loop: through finish, or through startTask and waitUntil where something has to happen in
 * between. The messages the service recorded are then decoded again to compare identifiers,
 * configurations and their order. The connection is a fixture member, so it exists before the
 * service; each test makes its service before the first capture.
 */
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/CorvinResponse.h"
#include "Vell/Items/CorvinConnection.h"
#include "tests/Shared/Messages/FrameWindows.h"
#include "tests/Vell/Items/Support/FakeService.h"
#include "tests/Vell/Items/Support/ServiceAnswers.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gmock/gmock.h>

#include <atomic>

namespace vell {
namespace {

using namespace std::chrono_literals;
using Corvin::CaptureBatchRequest;
using Corvin::CaptureBatchResponse;
using Corvin::Frame;
using Corvin::Request;
using Corvin::Response;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;
using test::windowsOf;

constexpr std::uint32_t kOption = 9;  // bounds ignore framing, best resolution
constexpr double kScale = test::kCapturedScale;
const std::string kConfigurationRejected = "Capture helper rejected logging configuration";

using test::capturedBatch;

class CorvinConnectionTest : public test::ServiceClientFixture {
protected:
    CorvinConnectionTest() : ServiceClientFixture("Corvin.Connection") {}

    std::unique_ptr<test::FakeService> serve(test::FakeService::Script script) {
        return std::make_unique<test::FakeService>(Corvin::Connection::kServiceName, std::move(script));
    }

    Task<std::vector<Frame>> capture(std::vector<WindowID> windows) {
        return connection.capture(std::move(windows), kOption, kScale);
    }

    // Keeps only the capture batches among the recorded messages, so configureLogging, start and
    // recycle do not shift the indexes: batches[0] is the first capture although a configuration
    // was sent before it.
    static std::vector<CaptureBatchRequest> captureRequests(const test::FakeService& service) {
        std::vector<CaptureBatchRequest> batches;
        for (const auto& message : service.requests()) {
            const auto request = Request::decode(message);
            if (const auto* batch = std::get_if<CaptureBatchRequest>(&request.payload)) batches.push_back(*batch);
        }
        return batches;
    }

    // A retried attempt is a message of its own, so it shows up here as a further identifier.
    static std::vector<std::uint64_t> requestIDs(const test::FakeService& service) {
        std::vector<std::uint64_t> identifiers;
        for (const auto& batch : captureRequests(service)) identifiers.push_back(batch.requestID);
        return identifiers;
    }

    // The configurations the service was sent, in order.
    static std::vector<Request::ConfigureLogging> configurations(const test::FakeService& service) {
        std::vector<Request::ConfigureLogging> sent;
        for (const auto& message : service.requests()) {
            const auto request = Request::decode(message);
            if (const auto* configuration = std::get_if<Request::ConfigureLogging>(&request.payload)) {
                sent.push_back(*configuration);
            }
        }
        return sent;
    }

    // Reads the logger at the moment of the call, so after a rotation it gives the new file and
    // policy. Without a current file the path is absent, not empty.
    Request::ConfigureLogging currentConfiguration() const {
        const auto file = logger->currentLogFile();
        return {file ? std::optional(file->string()) : std::nullopt, logger->rotationPolicy()};
    }

    // Shares the logger that currentConfiguration reads, which is why the configurations sent can
    // be compared with it.
    Corvin::Connection connection{logger};
};

TEST_F(CorvinConnectionTest, TheFirstCaptureConfiguresLoggingFirstAndReturnsTheFramesInOrder) {
    const auto service = serve(test::corvinAnswer);
    // The order 3, 1, 2 is neither ascending nor descending, so sorting anywhere on the way would
    // show.
    EXPECT_EQ(windowsOf(finish(capture({3, 1, 2}))), (std::vector<WindowID>{3, 1, 2}));
    EXPECT_EQ(windowsOf(finish(capture({4}))), std::vector<WindowID>{4});

    // Two captures but one configuration: while it is unchanged it is not sent again.
    EXPECT_EQ(service->requestCases(),
              (std::vector<std::string>{"configureLogging", "captureBatch", "captureBatch"}));
    EXPECT_THAT(configurations(*service), ElementsAre(currentConfiguration()));
    const auto batches = captureRequests(*service);
    EXPECT_EQ(batches[0], (CaptureBatchRequest{1, {3, 1, 2}, kOption, kScale}));
    EXPECT_EQ(batches[1].requestID, 2u);
    EXPECT_THAT(errors(), ElementsAre());
}

TEST_F(CorvinConnectionTest, BackToBackCapturesShareOneSession) {
    const auto service = serve(test::corvinAnswer);
    // Both captures are started before either is waited for, so the second cannot rely on the
    // first having finished.
    auto first = startTask(loop, capture({1}));
    auto second = startTask(loop, capture({2}));
    ASSERT_TRUE(waitUntil([&] { return first.isFinished() && second.isFinished(); }));

    EXPECT_EQ(windowsOf(first.result()), std::vector<WindowID>{1});
    EXPECT_EQ(windowsOf(second.result()), std::vector<WindowID>{2});
    EXPECT_EQ(service->sessionCount(), 1u);
    // The two requests may reach the service in either order, so only the set of identifiers is
    // fixed; the results above still have to match their own windows.
    EXPECT_THAT(requestIDs(*service), ::testing::UnorderedElementsAre(1u, 2u));
}

TEST_F(CorvinConnectionTest, AfterARecycleTheNextCaptureConfiguresANewServiceProcessFirst) {
    const auto service = serve(test::corvinAnswer);
    finish(connection.start());
    finish(capture({1}));
    finish(connection.recycle());
    // Recycling drops the session and with it the knowledge that logging was configured, so this
    // capture opens session two and sends the configuration again.
    EXPECT_EQ(windowsOf(finish(capture({2}))), std::vector<WindowID>{2});

    EXPECT_EQ(service->requestCases(), (std::vector<std::string>{"start", "configureLogging", "captureBatch", "recycle",
                                                                  "configureLogging", "captureBatch"}));
    EXPECT_EQ(service->sessionCount(), 2u);

    // The dropped session's handler, however late, belongs to an older generation and leaves the new one alone.
    ASSERT_TRUE(waitUntil([&] { return countOf("Capture session was cancelled with error Session cancelled: recycle") == 1; }));
    // Lets anything the late handler queued run before the next capture. Had it dropped the new
    // session, that capture would open a third one and configure logging a third time.
    time.runUntilIdle();
    finish(capture({3}));
    EXPECT_EQ(service->sessionCount(), 2u);
    EXPECT_EQ(service->countOf("configureLogging"), 2u);
}

TEST_F(CorvinConnectionTest, AnUnansweredAttemptIsRetriedOnceOnANewSessionWithANewIdentifier) {
    std::atomic<int> batches{0};
    const auto service = serve([&](const XPCMessage& request) -> std::optional<XPCMessage> {
        // The case is tested first, so configureLogging messages do not raise the counter. Batch 1
        // gets no answer and batch 2, the retry, gets a normal one.
        if (test::caseOf(request) == "captureBatch" && ++batches == 1) return std::nullopt;
        return test::corvinAnswer(request);
    });
    EXPECT_EQ(windowsOf(finish(capture({5}))), std::vector<WindowID>{5});

    // The retry takes identifier 2 instead of reusing 1, so a late answer to the first attempt
    // cannot match it.
    EXPECT_EQ(requestIDs(*service), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(service->sessionCount(), 2u);
    EXPECT_THAT(errors(), Contains(StartsWith("Capture XPC session send failed: No reply")));
}

TEST_F(CorvinConnectionTest, ACancelledCallerGetsNoFramesAfterOneRetryThatSendsNothing) {
    const auto service = serve(test::corvinAnswer);
    // Gets the session and the configuration out of the way, so that only the second batch is left
    // waiting once answers are held.
    finish(capture({1}));
    service->holdAnswers();
    auto capturing = startTask(loop, capture({2}));
    // Cancelling must wait until request 2 has reached the service; a task cancelled earlier might
    // send nothing, and the identifiers below would be 1 alone.
    ASSERT_TRUE(waitUntil([&] { return captureRequests(*service).size() == 2; }));
    capturing.cancel();
    ASSERT_TRUE(waitUntil([&] { return capturing.isFinished(); }));

    EXPECT_EQ(capturing.result(), std::vector<Frame>{});
    // The held answer is let out only after the task has ended, and the idle run gives a late
    // retry the chance to appear as identifier 3.
    service->releaseAnswers();
    time.runUntilIdle();
    EXPECT_EQ(requestIDs(*service), (std::vector<std::uint64_t>{1, 2})) << "the retry of a cancelled task sends nothing";
    // Stale answers are logged with this prefix, so a cancellation must not be reported as one.
    EXPECT_THAT(errors(), Not(Contains(StartsWith("Capture request"))));
}

// An answer to another request, or of another case, is an error without a retry.
TEST_F(CorvinConnectionTest, AStaleOrInvalidAnswerGivesNoFramesAndIsNotRetried) {
    std::atomic<bool> answerTheFirstRequest{false};
    std::atomic<bool> answerStart{false};
    const auto service = serve([&](const XPCMessage& message) -> std::optional<XPCMessage> {
        if (test::caseOf(message) != "captureBatch") return test::corvinAnswer(message);
        // A well-formed response, but of another case than the request.
        if (answerStart) return Response::start().encoded();
        auto batch = std::get<CaptureBatchRequest>(Request::decode(message).payload);
        // The frames still fit the windows of request 2; only the identifier is wrong, so it alone
        // must cause the refusal.
        if (answerTheFirstRequest) batch.requestID = 1;
        return capturedBatch(batch).encoded();
    });
    finish(capture({1}));
    answerTheFirstRequest = true;
    EXPECT_EQ(finish(capture({2})), std::vector<Frame>{});
    answerStart = true;
    EXPECT_EQ(finish(capture({3})), std::vector<Frame>{});

    // One identifier for each capture: unlike a missing answer, a wrong one does not lead to a
    // second attempt.
    EXPECT_EQ(requestIDs(*service), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_THAT(errors(), ElementsAre("Capture request 2 got a stale or invalid response",
                                      "Capture request 3 got a stale or invalid response"));
}

TEST_F(CorvinConnectionTest, FramesThatFailTheChecksAreDroppedAndTheRestKeepTheirOrder) {
    const auto service = serve([](const XPCMessage& message) -> std::optional<XPCMessage> {
        if (test::caseOf(message) != "captureBatch") return test::corvinAnswer(message);
        const auto request = std::get<CaptureBatchRequest>(Request::decode(message).payload);
        auto answer = std::get<CaptureBatchResponse>(capturedBatch(request).payload);
        // Indexes 1 and 2 are windows 2 and 3. The first of them loses its last byte and so holds
        // less than its rows claim, the other gets a scale of zero, which leaves windows 1 and 4.
        answer.frames[1].pixels.pop_back();
        answer.frames[2].scale = 0;
        return Response::captureBatch(answer).encoded();
    });
    EXPECT_EQ(windowsOf(finish(capture({1, 2, 3, 4}))), (std::vector<WindowID>{1, 4}));
}

TEST_F(CorvinConnectionTest, ARotatedLogFileIsSentBeforeTheNextCapture) {
    const auto service = serve(test::corvinAnswer);
    finish(capture({1}));
    const auto first = logger->currentLogFile();
    logger->setRotationPolicy({.rotationInterval = 60});
    // Moves 65 seconds on, past the interval of 60. The check below makes sure that the file
    // really changed, as the new policy alone already makes the configuration differ.
    time.advance(65s);
    ASSERT_NE(logger->currentLogFile(), first);

    finish(capture({2}));
    EXPECT_EQ(service->requestCases(), (std::vector<std::string>{"configureLogging", "captureBatch",
                                                                  "configureLogging", "captureBatch"}));
    EXPECT_EQ(configurations(*service).back(), currentConfiguration());
}

TEST_F(CorvinConnectionTest, AFailingConfigurationIsTriedAgainBeforeEveryCapture) {
    const auto service = serve([](const XPCMessage& message) -> std::optional<XPCMessage> {
        // The reply has a known key but a value that does not decode as a response.
        if (test::caseOf(message) == "configureLogging") return XPCMessage{{"configureLogging", "garbled"}};
        return test::corvinAnswer(message);
    });
    EXPECT_EQ(windowsOf(finish(capture({1}))), std::vector<WindowID>{1});
    EXPECT_EQ(windowsOf(finish(capture({2}))), std::vector<WindowID>{2});

    // A rejected configuration does not count as sent, so the second capture tries it again, yet
    // neither capture is held up by the failure.
    EXPECT_EQ(service->requestCases(), (std::vector<std::string>{"configureLogging", "captureBatch",
                                                                  "configureLogging", "captureBatch"}));
    EXPECT_EQ(countOf(kConfigurationRejected), 2u);
    EXPECT_THAT(errors(), Contains(StartsWith("Capture XPC reply decode failed: ")));
}

}  // namespace
}  // namespace vell
