/*
 * Runs one set of tests over two XPC clients, the Pellis and the Corvin connection, each against a
 * FakeService. A struct per client supplies what differs: its message texts, its service's answers
 * and one everyday request. The typed fixture builds the connection and reads back the
 * configurations a service was sent. Tests start the service before they use the connection,
 * except the one about an unreachable service, and run the client's tasks through the fixture
 * until they finish.
 */
#include "Platform/Coding/Json.h"
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/PellisRequest.h"
#include "Vell/Items/CorvinConnection.h"
#include "Vell/Items/PellisConnection.h"
#include "tests/Vell/Items/Support/FakeService.h"
#include "tests/Vell/Items/Support/ServiceAnswers.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>

// What both service clients do alike, each against its own service played in-process.

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::StartsWith;

// The suite reaches a client only through these names, so CorvinClient has to offer the same set,
// and a new member here needs its counterpart there.
struct PellisClient {
    using Connection = Pellis::Connection;
    using Request = Pellis::Request;
    static constexpr const char* kCategory = "Pellis.Connection";
    static constexpr const char* kServiceName = Pellis::kServiceName;
    // Compared as the start of a logged error, so whatever the client appends does not matter.
    static constexpr const char* kSendFailure = "XPC session send failed for request sourcePIDs";
    static constexpr const char* kSessionCancelled = "Session was cancelled with error ";

    static XPCMessage answer(const XPCMessage& request) { return test::pellisAnswer(request); }

    // The client's everyday request, about window 1; whether the service's answer came through.
    static Task<bool> ask(Connection& connection) {
        WindowInfo window;
        window.windowID = 1;
        auto asking = connection.sourcePIDs({window});
        const auto owners = co_await std::move(asking);
        // One window goes in, so the answer has to be exactly one entry holding 1001. An empty
        // list or a nullopt entry gives false rather than a test failure, which lets the
        // unreachable case expect false.
        co_return owners == std::vector<std::optional<ProcessID>>{1001};
    }
};

struct CorvinClient {
    using Connection = Corvin::Connection;
    using Request = Corvin::Request;
    static constexpr const char* kCategory = "Corvin.Connection";
    static constexpr const char* kServiceName = Corvin::Connection::kServiceName;
    static constexpr const char* kSendFailure = "Capture XPC session send failed: ";
    static constexpr const char* kSessionCancelled = "Capture session was cancelled with error ";

    static XPCMessage answer(const XPCMessage& request) { return test::corvinAnswer(request); }

    // Asks for window 1 and judges by the number of frames alone; their contents are not looked
    // at.
    static Task<bool> ask(Connection& connection) {
        auto capturing = connection.capture({1}, 0, test::kCapturedScale);
        const auto frames = co_await std::move(capturing);
        co_return frames.size() == 1;
    }
};

template <class Client>
class ServiceClientTest : public test::ServiceClientFixture {
protected:
    ServiceClientTest() : ServiceClientFixture(Client::kCategory) {}

    // The caller owns the service. Held in a local of the test body, it is destroyed before the
    // fixture's connection.
    static std::unique_ptr<test::FakeService> serve() {
        return std::make_unique<test::FakeService>(
            Client::kServiceName, [](const XPCMessage& request) { return std::optional(Client::answer(request)); });
    }

    // The configurations the service was sent, in order.
    static std::vector<typename Client::Request::ConfigureLogging> configurations(const test::FakeService& service) {
        std::vector<typename Client::Request::ConfigureLogging> sent;
        for (const auto& message : service.requests()) {
            const auto request = Client::Request::decode(message);
            using ConfigureLogging = typename Client::Request::ConfigureLogging;
            // The payload is a variant, and the service also records the everyday requests; those
            // are skipped here.
            if (const auto* configuration = std::get_if<ConfigureLogging>(&request.payload)) {
                sent.push_back(*configuration);
            }
        }
        return sent;
    }

    bool sessionCancellationLogged() const {
        return std::ranges::any_of(messages(),
                                   [](const std::string& message) { return message.starts_with(Client::kSessionCancelled); });
    }

    // Base members are built first and destroyed last, so `logger` exists for the connection's
    // whole life.
    typename Client::Connection connection{logger};
};

struct ClientNames {
    template <class Client>
    static std::string GetName(int) {
        // Any type other than PellisClient is named Corvin, so a third client needs a branch of
        // its own.
        return std::is_same_v<Client, PellisClient> ? "Pellis" : "Corvin";
    }
};

using Clients = ::testing::Types<PellisClient, CorvinClient>;
TYPED_TEST_SUITE(ServiceClientTest, Clients, ClientNames);

TYPED_TEST(ServiceClientTest, TheConfigurationNamesTheLogFileAndThePolicyAndNoFileWhileLoggingIsOff) {
    const auto service = this->serve();
    const auto file = this->logger->currentLogFile();
    ASSERT_TRUE(file);
    // One sync is finished on each side of the switch, so sent[0] describes logging on and sent[1]
    // logging off. Only the path may go away; the policy is sent both times.
    this->finish(this->connection.syncLogging());
    this->logger->setEnabled(false);
    this->finish(this->connection.syncLogging());

    const auto sent = this->configurations(*service);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].filePath, file->string());
    EXPECT_EQ(sent[0].rotationPolicy, this->logger->rotationPolicy());
    EXPECT_EQ(sent[1].filePath, std::nullopt) << "the service stops writing to a file";
    EXPECT_EQ(sent[1].rotationPolicy, this->logger->rotationPolicy());
}

TYPED_TEST(ServiceClientTest, SyncsAskedForWhileOneIsSendingReturnAtOnceAndAreServedByOneMoreConfiguration) {
    const auto service = this->serve();
    // Holding the answers keeps the first sync in progress while the other two are asked for.
    service->holdAnswers();
    auto first = startTask(this->loop, this->connection.syncLogging());
    // The first configuration must have reached the service before the others start, or they might
    // not find a sync under way.
    ASSERT_TRUE(this->waitUntil([&] { return service->countOf("configureLogging") == 1; }));
    auto second = startTask(this->loop, this->connection.syncLogging());
    auto third = startTask(this->loop, this->connection.syncLogging());
    ASSERT_TRUE(this->waitUntil([&] { return second.isFinished() && third.isFinished(); }));
    // Still one: the second and third finished without sending anything themselves.
    EXPECT_EQ(service->countOf("configureLogging"), 1u);

    service->releaseAnswers();
    ASSERT_TRUE(this->waitUntil([&] { return first.isFinished(); }));
    // Three syncs make two configurations, the held one and a single one that serves both later
    // calls. The first task sends it before it finishes.
    EXPECT_EQ(service->countOf("configureLogging"), 2u);
}

TYPED_TEST(ServiceClientTest, AnUnreachableServiceAnswersNothing) {
    EXPECT_FALSE(this->finish(TypeParam::ask(this->connection)));
    EXPECT_THAT(this->errors(), Contains(StartsWith(TypeParam::kSendFailure)));
}

// The session's end tells the client that a new service process may be listening next, which is owed the
// configuration again.
TYPED_TEST(ServiceClientTest, AfterTheServiceProcessWentTheNextRequestConfiguresTheNewOne) {
    auto service = this->serve();
    EXPECT_TRUE(this->finish(TypeParam::ask(this->connection)));

    service->cancel();
    ASSERT_TRUE(this->waitUntil([&] { return this->sessionCancellationLogged(); }));
    this->time.runUntilIdle();  // the handler goes on to empty the slot
    // The new service is built before the assignment destroys the cancelled one. Its counts cover
    // only what arrived after the restart.
    service = this->serve();

    EXPECT_TRUE(this->finish(TypeParam::ask(this->connection)));
    ASSERT_TRUE(this->waitUntil([&] { return service->countOf("configureLogging") == 1; }));
    // Answered after the configuration on the same session, so a sync in the background has its answer too.
    EXPECT_TRUE(this->finish(TypeParam::ask(this->connection)));
    // Lets pending work run out first, so that a surplus configuration would show in the count.
    this->time.runUntilIdle();
    EXPECT_EQ(service->countOf("configureLogging"), 1u) << "accepted: nothing more is owed";
    EXPECT_EQ(service->sessionCount(), 1u);
}

}  // namespace
}  // namespace vell
