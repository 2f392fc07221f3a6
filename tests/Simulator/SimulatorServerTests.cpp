#include "Platform/Concurrency/RunLoop.h"
#include "Simulator/Tool/SimulatorServer.h"
#include "tests/Simulator/RawSimulatorClient.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vell::sim::test {
namespace {

using nlohmann::json;

json windowCountCall(std::uint64_t id) { return {{"id", id}, {"call", "windowServer.windowCount"}, {"args", json::object()}}; }

// Window-count calls with the ids 1 to `count`, in one piece.
std::vector<std::uint8_t> windowCountCalls(std::uint64_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::uint64_t id = 1; id <= count; ++id) {
        const auto frame = encodeFrame(windowCountCall(id));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// Every descriptor the process may still open, under a soft limit lowered for as long as it lives.
class UsedUpDescriptors {
public:
    UsedUpDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 1024);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
    }
    ~UsedUpDescriptors() {
        for (const int fd : held_) close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    UsedUpDescriptors(const UsedUpDescriptors&) = delete;
    UsedUpDescriptors& operator=(const UsedUpDescriptors&) = delete;

private:
    rlimit saved_{};
    std::vector<int> held_;
};

std::vector<std::uint8_t> frameOf(std::vector<std::uint8_t> body) {
    const auto size = static_cast<std::uint32_t>(body.size());
    body.insert(body.begin(), {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                               static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
    return body;
}

// The real vell-sim, with the built-in scenario.
class SimulatorServerTest : public ::testing::Test {
protected:
    SimulatorProcess simulator;

    void expectStillServing() {
        RawSimulatorClient client(simulator.socket());
        client.send(windowCountCall(1));
        const auto answer = client.receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->at("error"), 0);
    }
};

// Each of these once stopped the server for every client.
TEST_F(SimulatorServerTest, AMalformedCallGetsAnErrorAnswerAndTheConnectionGoesOn) {
    const struct {
        const char* name;
        json message;
        std::uint64_t answeredAs;
    } cases[] = {
        {"name that is not text", {{"id", 3}, {"call", 42}}, 3},
        {"no name", {{"id", 4}}, 4},
        {"id that is text", {{"id", "seven"}, {"call", "windowServer.windowCount"}}, 0},
        {"negative id", {{"id", -4}, {"call", "windowServer.windowCount"}}, 0},
        {"a list instead of a call", json::array({1, 2}), 0},
        {"process number that is no whole number", {{"id", 6}, {"call", "workspace.application"}, {"args", {{"pid", 80001.5}}}}, 6},
        // Found by fuzzing: an item for a process that is not running dereferenced no process.
        {"item of a process that is not running",
         {{"id", 7}, {"call", "control.addItem"}, {"args", {{"pid", 79745}, {"item", {{"autosaveName", "new"}}}}}}, 7},
        // Found by fuzzing: a fault's numbers were converted from reals out of range.
        {"fault seed that is a real out of range",
         {{"id", 10},
          {"call", "control.injectFault"},
          {"args", {{"call", "cursor.location"}, {"kind", "errorCode"}, {"probability", 0.5}, {"seed", 1e300}}}},
         10},
        {"fault delay that is a real out of range",
         {{"id", 11},
          {"call", "control.injectFault"},
          {"args", {{"call", "events.post"}, {"kind", "delayEvent"}, {"times", 1}, {"delayMs", -1e300}}}},
         11},
    };
    RawSimulatorClient client(simulator.socket());
    for (const auto& testCase : cases) {
        client.send(testCase.message);
        const auto answer = client.receive();
        ASSERT_TRUE(answer) << testCase.name;
        EXPECT_EQ(answer->at("id"), testCase.answeredAs) << testCase.name;
        EXPECT_EQ(answer->at("error"), kIllegalArgument) << testCase.name;
    }
    client.send(windowCountCall(9));
    const auto answer = client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->at("id"), 9);
    EXPECT_EQ(answer->at("error"), 0);
}

TEST_F(SimulatorServerTest, AFrameThatCannotBeReadEndsOnlyItsConnection) {
    const std::uint8_t all = 0xff;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"length header of 4 GiB", {all, all, all, all, 0xa0}},
        {"list header claiming 2^64 - 1 items", frameOf({0x9b, all, all, all, all, all, all, all, all})},
        {"nesting a hundred thousand lists deep", frameOf(std::vector<std::uint8_t>(100'000, 0x81))},
        {"not CBOR", frameOf({0xff, 0x00})},
    };
    for (const auto& testCase : cases) {
        RawSimulatorClient client(simulator.socket());
        client.sendBytes(testCase.bytes);
        EXPECT_FALSE(client.receive()) << testCase.name;
        expectStillServing();
    }
}

// Its answers wait in its own buffer; once they sat in the server's way for up to 2 s each.
TEST_F(SimulatorServerTest, AClientThatNeverReadsHoldsUpNoOtherClient) {
    // Answers far beyond what its socket holds (a few hundred, each sent as it is made); many more only make the
    // test itself, which builds and reads every frame, slow.
    constexpr std::uint64_t kCalls = 20'000;
    RawSimulatorClient idle(simulator.socket());
    ASSERT_TRUE(idle.sendBytes(windowCountCalls(kCalls)));

    expectStillServing();

    for (std::uint64_t id = 1; id <= kCalls; ++id) {
        const auto answer = idle.receive();
        ASSERT_TRUE(answer) << "dropped after " << id - 1 << " answers";
        ASSERT_EQ(answer->at("id"), id);
    }
}

// A server on the test's own loop in virtual time, with limits small enough to reach.
class SimulatorServerLimitsTest : public vell::test::VirtualTimeFixture {
protected:
    RawSimulatorClient connect() {
        return RawSimulatorClient(folder.path() / "vell-sim.sock", [this] { loop.runOnce(false); });
    }

    vell::test::TemporaryFolder folder{"sim-limits"};
    World world{loop};
    WorldService service{world};
    SimulatorServer server{loop, service, folder.path() / "vell-sim.sock",
                           ServerLimits{.clients = 2, .callBytes = 4096, .pendingBytes = 64 * 1024}};
};

TEST_F(SimulatorServerLimitsTest, AClientPastTheLimitIsClosedAtOnce) {
    auto first = connect();
    auto second = connect();
    auto third = connect();
    EXPECT_FALSE(third.receive());
    for (RawSimulatorClient* client : {&first, &second}) {
        client->send(windowCountCall(1));
        EXPECT_TRUE(client->receive());
    }
}

// The connection it could not accept kept the listener readable, and the loop spun on it.
TEST_F(SimulatorServerLimitsTest, OutOfDescriptorsItServesTheClientsItHasUntilOneFrees) {
    auto served = connect();
    served.send(windowCountCall(1));
    ASSERT_TRUE(served.receive());
    auto waiting = connect();  // queued until the server accepts it
    {
        const UsedUpDescriptors usedUp;
        ASSERT_TRUE(loop.runOnce(false));  // the accept that fails
        EXPECT_FALSE(loop.runOnce(false)) << "the loop keeps trying to accept";
        served.send(windowCountCall(2));
        const auto answer = served.receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->at("id"), 2);
    }
    time.advance(std::chrono::seconds(1));
    waiting.send(windowCountCall(3));
    const auto answer = waiting.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->at("id"), 3);
}

TEST_F(SimulatorServerLimitsTest, ACallAboveItsLimitEndsItsConnection) {
    auto client = connect();
    client.send({{"id", 1}, {"call", "windowServer.windowCount"}, {"args", {{"padding", std::string(5000, 'x')}}}});
    EXPECT_FALSE(client.receive());
}

TEST_F(SimulatorServerLimitsTest, AClientWhoseUnreadAnswersPassTheLimitIsDropped) {
    constexpr std::uint64_t kCalls = 50'000;
    auto idle = connect();
    idle.sendBytes(windowCountCalls(kCalls));  // cut short once the server drops it

    auto other = connect();
    other.send(windowCountCall(1));
    EXPECT_TRUE(other.receive());

    std::uint64_t answers = 0;
    while (idle.receive()) ++answers;
    EXPECT_LT(answers, kCalls);
}

}  // namespace
}  // namespace vell::sim::test
