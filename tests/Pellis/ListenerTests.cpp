/*
 * Checks how Pellis::Listener answers requests. Encoded messages go straight into handle() within
 * the test process, and the decoded reply is compared together with the logger's state, the
 * recorded log lines and, in one test, the log file itself. The listener shares the fixture's
 * logger, so what a configureLogging request did can be read from that logger. Having no reply is
 * a result of its own: it stands for a message that did not decode or a path that was not
 * attached.
 */
#include "Pellis/Listener.h"
#include "tests/Pellis/SourcePIDCacheFixture.h"
#include "tests/Support/FileContents.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

namespace fs = std::filesystem;
using Pellis::Request;
using Pellis::Response;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class ListenerTest : public SourcePIDCacheTest {
protected:
    std::optional<Response> send(const Request& request) { return decoded(listener.handle(request.encoded())); }
    static std::optional<Response> decoded(const std::optional<XPCMessage>& reply) {
        if (!reply) return std::nullopt;
        return Response::decode(*reply);
    }
    // A missing path stays missing in the request instead of turning into an empty string. The
    // listener takes that absence as the order to switch file logging off.
    std::optional<Response> configure(std::optional<fs::path> path, std::optional<RotationPolicy> policy = {}) {
        std::optional<std::string> text;
        if (path) text = path->string();
        return send(Request::configureLogging(text, policy));
    }
    std::vector<std::string> listenerLines() const { return messages("Listener"); }
    // Filters by level as well as category and keeps the recorded order, so the n-th error belongs
    // to the n-th message that failed.
    std::vector<std::string> listenerErrors() const {
        std::vector<std::string> errors;
        for (const auto& record : systemLog.records()) {
            if (record.category == "Listener" && record.level == LogLevel::error) errors.push_back(record.message);
        }
        return errors;
    }
    fs::path logFolder() const { return logger->logDirectoryURL(); }

    // As a member of the derived class it is built after the base fixture, whose startCache() and
    // logger it needs, and destroyed before it.
    Pellis::Listener listener{startCache(), logger};
};

// Also false when there was no reply, so an ASSERT_TRUE on it makes the later std::get on the
// payload valid.
template <class Case>
bool isCase(const std::optional<Response>& response) {
    return response && std::holds_alternative<Case>(response->payload);
}

TEST_F(ListenerTest, StartIsAnsweredWithStartBeforeAnyConfiguration) {
    EXPECT_TRUE(isCase<Response::Start>(send(Request::start())));
    EXPECT_THAT(listenerLines(), ElementsAre("Listener received start request"));
}

TEST_F(ListenerTest, AMessageThatDoesNotDecodeIsLoggedAndUnansweredAndTheNextOneIsServed) {
    // In turn: no key, an unknown key, two keys at once, a string where the list belongs, a
    // negative windowID, and a number as the payload. The order counts, because errors[1] below is
    // the error for "bogus".
    const XPCMessage undecodable[] = {
        XPCMessage::object(),
        {{"bogus", XPCMessage::object()}},
        {{"start", XPCMessage::object()}, {"sourcePIDs", {{"_0", XPCMessage::array()}}}},
        {{"sourcePIDs", {{"_0", "not a list"}}}},
        {{"sourcePIDs", {{"_0", {{{"windowID", -1}}}}}}},
        {{"configureLogging", 3}},
    };
    for (const auto& message : undecodable) EXPECT_EQ(listener.handle(message), std::nullopt) << message.dump();
    const auto errors = listenerErrors();
    // Exactly one error per message. This has to be an ASSERT, since errors[1] is read afterwards.
    ASSERT_EQ(errors.size(), std::size(undecodable));
    for (const auto& error : errors) EXPECT_THAT(error, StartsWith("Listener failed to handle message with error "));
    EXPECT_THAT(errors[1], HasSubstr("Invalid number of keys found, expected one."));
    EXPECT_TRUE(isCase<Response::Start>(send(Request::start())));
}

TEST_F(ListenerTest, ASourcePIDsBatchIsAnsweredRecordForRecord) {
    // An empty batch is a valid request: it gets a reply with an empty list, not silence.
    const auto reply = send(Request::sourcePIDs({}));
    ASSERT_TRUE(isCase<Response::SourcePIDs>(reply));
    EXPECT_TRUE(std::get<Response::SourcePIDs>(reply->payload).pids.empty());

    launchWithItems("com.example.owner", {"one", "two"});
    std::vector<WindowInfo> windows;
    for (const auto& item : world.statusItems()) windows.push_back(recordOf(item.id));
    const auto answered = send(Request::sourcePIDs(windows));
    ASSERT_TRUE(isCase<Response::SourcePIDs>(answered));
    EXPECT_EQ(std::get<Response::SourcePIDs>(answered->payload).pids.size(), windows.size());
    // ElementsAre allows no further lines, so each batch logs one line for the request and one for
    // the response, however many windows it holds. An empty batch logs both as well.
    EXPECT_THAT(listenerLines(), ElementsAre("Listener: sourcePIDs batch request for 0 windows",
                                             "Listener: sourcePIDs batch response (0 resolved)",
                                             "Listener: sourcePIDs batch request for 2 windows",
                                             "Listener: sourcePIDs batch response (2 resolved)"));
}

TEST_F(ListenerTest, AnApprovedPathIsAttachedAndTheServicesLinesLandInThatFile) {
    const auto file = logFolder() / "vell_app.log";
    // Leaves the folder through ".." and comes back through Logs, so it names the same file as the
    // plain path. The expectations below want the plain spelling, both from currentLogFile() and
    // in the logged line.
    const auto sent = logFolder() / "." / ".." / "Logs" / "vell_app.log";
    ASSERT_TRUE(isCase<Response::ConfigureLogging>(configure(sent)));

    EXPECT_EQ(logger->currentLogFile(), file);
    EXPECT_TRUE(logger->isEnabled());
    // Attaching makes the service one more writer of the file; rotating it stays with someone
    // else.
    EXPECT_FALSE(logger->isRotationOwner());
    EXPECT_THAT(listenerLines(), Contains("Listener attached diagnostic logging to " + file.string()));
    send(Request::start());
    // A line may reach the file later than the call that logged it, so the file is read only after
    // settling.
    settle();
    const auto contents = readFile(file);
    EXPECT_THAT(contents, HasSubstr("[DEBUG] [Listener] Listener attached diagnostic logging to " + file.string()));
    EXPECT_THAT(contents, HasSubstr("[DEBUG] [Listener] Listener received start request"));

    ASSERT_TRUE(isCase<Response::ConfigureLogging>(configure(file))) << "the file it already writes into";
    EXPECT_EQ(logger->currentLogFile(), file);
}

TEST_F(ListenerTest, ARefusedPathGetsNoReplyButItsPolicyHolds) {
    const auto attached = logFolder() / "vell_app.log";
    // Attached first, so that the last expectation can show that a refusal leaves the current file
    // in place.
    ASSERT_TRUE(configure(attached));
    RotationPolicy policy;
    policy.retentionDays = 9;
    policy.maxFileCount = 12;

    // The folder itself, with and without a slash, is no file in it. "-old/vell.log" begins with
    // the folder's text but is a sibling, which a bare string prefix test would let through. The
    // last path starts inside the folder and leaves it through "..".
    const std::string refused[] = {
        logFolder().string(),
        logFolder().string() + "/",
        logFolder().string() + "-old/vell.log",
        (home.root() / "elsewhere.log").string(),
        logFolder().string() + "/../elsewhere.log",
    };
    for (const auto& path : refused) {
        EXPECT_EQ(configure(fs::path(path), policy), std::nullopt) << path;
        EXPECT_THAT(listenerErrors(),
                    Contains("Listener rejected configureLogging path outside approved log directory: " + path));
    }
    // The policy came only with refused paths, so it is applied independently of whether the path
    // is accepted.
    EXPECT_EQ(logger->rotationPolicy(), policy);
    EXPECT_EQ(logger->currentLogFile(), attached) << "it goes on writing where it wrote";
}

// Approved by the service's check, yet no file the logger may open: it must lie directly in the folder.
TEST_F(ListenerTest, AFileTheLoggerCannotTakeIsReportedWithoutReply) {
    const auto nested = logFolder() / "sub" / "vell.log";
    EXPECT_EQ(configure(nested), std::nullopt);
    // The only error is the failed attachment: the path passed the folder check, so no rejection
    // is logged.
    EXPECT_THAT(listenerErrors(), ElementsAre("Listener failed to attach diagnostic logging to " + nested.string()));
    EXPECT_FALSE(logger->isEnabled());
}

TEST_F(ListenerTest, NoPathSwitchesFileLoggingOff) {
    ASSERT_TRUE(configure(logFolder() / "vell_app.log"));
    ASSERT_TRUE(logger->isEnabled());
    // Unlike a refused path, a missing one is a valid order and gets its reply.
    EXPECT_TRUE(isCase<Response::ConfigureLogging>(configure(std::nullopt)));
    EXPECT_FALSE(logger->isEnabled());
    EXPECT_EQ(logger->currentLogFile(), std::nullopt);
    EXPECT_THAT(listenerLines(), Contains("Listener disabled diagnostic logging"));
}

}  // namespace
}  // namespace vell::test
