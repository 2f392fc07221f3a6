/*
 * Sends encoded requests to a capture listener and checks the reply, the lines it logs, the state
 * of its logger and whether it asks for the process to end. The fixture wires a listener to a
 * batch capture whose composites come from the simulated window server, or from a function that a
 * test puts in its place. Ending the process is replaced by a counter, so a test can go on after a
 * recycle. Logging requests act on the same logger that the listener and the capture write to,
 * which is why the tests read the logger directly afterwards.
 */
#include "Corvin/Listener.h"
#include "Platform/Geometry/RectOperations.h"
#include "Platform/Simulated/SkyLight/SimulatedWindowListImage.h"
#include "Shared/Messages/CorvinResponse.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Shared/WindowServer/WindowServerFixture.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestDiagnosticEnvironment.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace vell::Corvin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr std::uint64_t kInstance = 0x5eedf00dcafe1234;

// The listener of a service process on the simulated MacBook, handling messages as the plumbing hands them over.
// Its logger starts as a service's does: file logging off, no file, not the owner of the log files.
class ListenerTest : public test::WindowServerFixture {
protected:
    // Goes through the encoded form, so the listener's decoding is tested along with its handling.
    // An empty result means that no reply is sent.
    std::optional<XPCMessage> handle(const Request& request) { return listener.handle(request.encoded()); }

    std::optional<XPCMessage> batch(std::uint64_t requestID, std::vector<WindowID> windows) {
        return handle(Request::captureBatch({requestID, std::move(windows), 0, 2}));
    }

    // Throws, and so fails the test, if there was no reply or if the reply is of another kind than
    // a batch answer.
    static CaptureBatchResponse batchAnswer(const std::optional<XPCMessage>& reply) {
        return std::get<CaptureBatchResponse>(Response::decode(reply.value()).payload);
    }

    std::vector<std::string> listenerLines() const { return systemLog.messages("CaptureListener"); }

    // The order of these members matters: each is initialised from those above it, from the log
    // folder through its directory and the logger to the capture and the listener, and they are
    // destroyed in reverse.
    test::SystemLogRecorder systemLog;
    test::TemporaryFolder logFolder{"capture-logs"};
    std::filesystem::path logDirectory = logFolder.path() / "Logs";
    std::shared_ptr<DiagnosticLogger> logger = DiagnosticLogger::create(test::testDiagnosticEnvironment("Corvin", logDirectory));
    BatchCapture::CompositeCapture compositeSource = [this](const std::vector<WindowID>& windows, std::uint32_t) {
        return simulatedWindowListImage(link, kNullRect, windows);
    };
    // Looks up compositeSource at each call instead of copying it, so a test can replace the
    // source after the capture and the listener have been built.
    BatchCapture capture{bridging, [this](const auto& windows, auto option) { return compositeSource(windows, option); },
                         DiagLog("CaptureListener", logger)};
    int recycles = 0;
    Listener listener{capture, logger, [this] { ++recycles; }, kInstance};
};

TEST_F(ListenerTest, StartIsAnsweredWithoutALine) {
    EXPECT_EQ(handle(Request::start()), Response::start().encoded());
    EXPECT_THAT(listenerLines(), IsEmpty());
}

TEST_F(ListenerTest, AMessageThatIsNoRequestIsLoggedAndGetsNoReply) {
    // In turn: an unknown request name, two requests in one message, and a known request whose
    // number is text.
    const std::vector<XPCMessage> messages{
        {{"bogus", XPCMessage::object()}},
        {{"start", XPCMessage::object()}, {"recycle", XPCMessage::object()}},
        {{"captureBatch", {{"_0", {{"requestID", "seven"}}}}}},
    };
    for (const auto& message : messages) EXPECT_EQ(listener.handle(message), std::nullopt) << message.dump();
    EXPECT_THAT(listenerLines(), ElementsAre(StartsWith("Capture listener failed to handle message with error "),
                                             StartsWith("Capture listener failed to handle message with error "),
                                             StartsWith("Capture listener failed to handle message with error ")));
    EXPECT_EQ(recycles, 0);
}

TEST_F(ListenerTest, EveryBatchIsAnsweredWithItsRequestAndThisProcessEvenWithoutFrames) {
    const auto empty = batchAnswer(batch(7, {}));
    EXPECT_EQ(empty.requestID, 7u);
    EXPECT_EQ(empty.instanceID, kInstance);
    EXPECT_THAT(empty.frames, IsEmpty());

    // The number 4242 yields no frame, yet the other window is still delivered and nothing is
    // logged about the gap.
    const auto captured = batchAnswer(batch(8, {windowNumberOf(right), 4242}));
    EXPECT_EQ(captured.requestID, 8u);
    EXPECT_EQ(captured.instanceID, kInstance);
    ASSERT_EQ(captured.frames.size(), 1u);
    EXPECT_EQ(captured.frames[0].windowID, windowNumberOf(right));
    EXPECT_THAT(listenerLines(), IsEmpty());
}

TEST_F(ListenerTest, RecycleIsAnsweredAndEndsTheProcessAfterwards) {
    // Both effects are there once handle returns: the reply as its result, and the callback run
    // exactly once.
    EXPECT_EQ(handle(Request::recycle()), Response::recycle().encoded());
    EXPECT_EQ(recycles, 1);
}

// Composites that come back count, used or not (this one is 1 pixel wide); batches without one do not.
TEST_F(ListenerTest, TheBatchThatTakesThe1800thCompositeIsAnsweredAndEndsTheProcess) {
    bool windowServerAnswers = true;
    compositeSource = [&](const std::vector<WindowID>&, std::uint32_t) {
        return windowServerAnswers ? test::solidImage(1, 1, test::Rgba{}) : nullptr;
    };
    const std::vector<WindowID> windows{windowNumberOf(right)};
    // Requests 1 to 1799 bring 1799 composites. Request 1800 gets a null image and leaves the
    // count alone, so request 1801 brings the 1800th composite, which triggers the recycle while
    // its own answer is still returned.
    for (std::uint64_t request = 1; request < 1800; ++request) batch(request, windows);
    windowServerAnswers = false;
    batch(1800, windows);
    EXPECT_EQ(recycles, 0);

    windowServerAnswers = true;
    const auto last = batchAnswer(batch(1801, windows));
    EXPECT_EQ(recycles, 1);
    EXPECT_EQ(last.requestID, 1801u);
    EXPECT_EQ(last.instanceID, kInstance);
}

TEST_F(ListenerTest, ConfigureLoggingWithoutAPathSwitchesFileLoggingOffSilently) {
    // A file has to be attached first: the logger starts switched off without a file, so the
    // checks below would otherwise hold even if the request did nothing.
    ASSERT_TRUE(logger->attach(logDirectory / "Vell.log"));
    EXPECT_EQ(handle(Request::configureLogging(std::nullopt, std::nullopt)), Response::configureLogging().encoded());
    EXPECT_FALSE(logger->isEnabled());
    EXPECT_EQ(logger->currentLogFile(), std::nullopt);
    EXPECT_THAT(listenerLines(), IsEmpty());
}

TEST_F(ListenerTest, ConfigureLoggingWithAFileOfTheLogFolderWritesThereWithoutOwningTheFiles) {
    const auto file = logDirectory / "Vell_2026-01-01.log";
    const RotationPolicy policy{.maxFileSizeBytes = 1000, .retentionDays = 9};
    EXPECT_EQ(handle(Request::configureLogging(file.string(), policy)), Response::configureLogging().encoded());
    // The logger reports the resolved path, so the expected one is resolved too; weakly_canonical
    // also accepts a path whose last parts do not exist yet.
    EXPECT_EQ(logger->currentLogFile(), std::filesystem::weakly_canonical(file));
    EXPECT_TRUE(logger->isEnabled());
    EXPECT_FALSE(logger->isRotationOwner());
    EXPECT_EQ(logger->rotationPolicy(), policy.clamped());
    EXPECT_THAT(listenerLines(), IsEmpty());
}

TEST_F(ListenerTest, APathOutsideTheLogFolderIsRefusedButItsPolicyHolds) {
    const RotationPolicy policy{.retentionDays = 9};
    // In turn: the folder itself, a sibling whose name merely begins with the folder's name, an
    // unrelated folder, and a path that starts inside but leaves through "..". Comparing the paths
    // as plain text would let the second and the last one pass.
    for (const std::string& path : {logDirectory.string(), logFolder.path().string() + "/LogsElsewhere/Vell.log",
                                    std::string("/tmp/Vell.log"), (logDirectory / ".." / "Vell.log").string()}) {
        EXPECT_EQ(handle(Request::configureLogging(path, policy)), std::nullopt) << path;
        EXPECT_EQ(listenerLines().back(),
                  "Capture listener rejected configureLogging path outside approved log directory: " + path);
    }
    EXPECT_EQ(logger->currentLogFile(), std::nullopt);
    EXPECT_EQ(logger->rotationPolicy().retentionDays, 9);
}

// The path lies inside the log folder, so it gets past the folder check and fails only on opening.
// The line names the resolved path, whereas a refusal repeats the path as it was sent.
TEST_F(ListenerTest, AFileThatCannotBeOpenedIsReportedAndGetsNoReply) {
    const auto occupied = logDirectory / "Vell.log";
    std::filesystem::create_directories(occupied);  // a folder where the file would be
    EXPECT_EQ(handle(Request::configureLogging(occupied.string(), std::nullopt)), std::nullopt);
    EXPECT_THAT(listenerLines(),
                ElementsAre("Capture listener failed to attach diagnostic logging to " +
                            std::filesystem::weakly_canonical(occupied).string()));
}

}  // namespace
}  // namespace vell::Corvin
