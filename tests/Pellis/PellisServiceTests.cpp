#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/WireFrame.h"
#include "Platform/XPC/XPCSession.h"
#include "Shared/Diagnostics/DiagnosticEnvironment.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/PellisConnection.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/CodeProbe.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>

// The real Pellis, launched on demand through the plumbing from this test's bundle, on a vell-sim of the test's
// own, driven through the application's own client.

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::StartsWith;
using SourcePIDList = std::vector<std::optional<ProcessID>>;

constexpr const char* kServiceBundleIdentifier = "com.dravik.Vell.Pellis";

class PellisServiceTest : public ServiceClientFixture {
protected:
    PellisServiceTest() : ServiceClientFixture("Pellis.Connection") {
        home().setEnvironment("VELL_SIM_SOCKET", simulator.socket().string());
        control.call("control.setAccessibilityTrusted",
                      {{"bundleIdentifier", kServiceBundleIdentifier}, {"trusted", true}});
    }

    // The records of every menu-bar item window, as the application reads them.
    std::vector<WindowInfo> itemWindows() const {
        return WindowInfo::createWindows(bridging, bridging.getMenuBarWindowList(MenuBarWindowListOption::itemsOnly));
    }

    // The running service's process, as the simulated Mac lists it.
    std::optional<ProcessID> servicePID() const {
        const auto reply = control.call("workspace.runningApplications");
        for (const auto& application : reply.result) {
            if (application.value("bundleIdentifier", nlohmann::json()) == kServiceBundleIdentifier) {
                return application.at("pid").get<ProcessID>();
            }
        }
        return std::nullopt;
    }

    // The pid of the running application with the bundle identifier.
    ProcessID pidOf(const std::string& bundleIdentifier) const {
        const auto reply = control.call("workspace.runningApplications");
        for (const auto& application : reply.result) {
            if (application.value("bundleIdentifier", nlohmann::json()) == bundleIdentifier) {
                return application.at("pid").get<ProcessID>();
            }
        }
        throw std::runtime_error("no running application " + bundleIdentifier);
    }

    // Who really stands behind each window of the default scenario: its owner, except for the two items Control
    // Center shows for Music and Weather.
    std::optional<ProcessID> realOwnerOf(const WindowInfo& window) const {
        if (window.title == "Item-0") return pidOf("com.apple.Music");
        if (window.title == "Item-1") return pidOf("com.apple.weather");
        return window.ownerPID;
    }

    std::string logContents() const { return readFile(*logger->currentLogFile()); }
    std::size_t countInLog(const std::string& part) const {
        const auto contents = logContents();
        std::size_t count = 0;
        for (auto at = contents.find(part); at != std::string::npos; at = contents.find(part, at + 1)) ++count;
        return count;
    }
    // Pellis writes on a queue of its own: the line may land a moment after its reply.
    bool waitForLogLines(const std::string& part, std::size_t count = 1) {
        return waitUntil([&] { return countInLog(part) >= count; });
    }

    // One request over a session of the test's own, for what the application's client never sends.
    XPCReply exchange(XPCSession& session, const XPCMessage& message) {
        const auto promise = std::make_shared<std::promise<XPCReply>>();
        auto reply = promise->get_future();
        session.send(message, [promise](XPCReply answer) { promise->set_value(std::move(answer)); });
        if (reply.wait_for(20s) != std::future_status::ready) throw std::runtime_error("no answer from Pellis");
        return reply.get();
    }

    sim::test::SimulatorProcess simulator;
    // The test's own view of the simulated Mac, as the application's: the item enumeration reads it.
    SimulatedPlatform platform{simulator.connectAsVell(&loop)};
    PlatformBinding binding{platform};
    sim::Link& control = platform.link();
    Bridging bridging{platform.windowServer(), DiagLog("Bridging", logger)};
    Pellis::Connection connection{logger};
};

TEST_F(PellisServiceTest, TheServiceWritesIntoTheApplicationsLogFile) {
    finish(connection.start());
    EXPECT_THAT(errors(), ::testing::IsEmpty());
    const auto file = logger->currentLogFile()->string();
    EXPECT_TRUE(waitForLogLines("[DEBUG] [Listener] Listener attached diagnostic logging to " + file));
    EXPECT_TRUE(waitForLogLines("[DEBUG] [Listener] Listener received start request"));
    control.call("control.launch", {{"bundleIdentifier", "com.example.late"}, {"name", "Late"}});
    EXPECT_TRUE(waitForLogLines("[DEBUG] [SourcePIDCache] Performing PID cache cleanup")) << "a launch cleans up";
    EXPECT_EQ(countInLog("Process: Pellis"), 1u) << "the service's header block";
}

// Control Center's own items stay with it; those it shows for Music and Weather go to them.
TEST_F(PellisServiceTest, EveryWindowIsAnsweredInOrderWithTheApplicationReallyBehindIt) {
    finish(connection.start());
    const auto windows = itemWindows();
    ASSERT_GT(windows.size(), 20u);
    SourcePIDList expected;
    for (const auto& window : windows) expected.push_back(realOwnerOf(window));
    EXPECT_EQ(finish(connection.sourcePIDs(windows)), expected);
    auto reversed = windows;
    std::reverse(reversed.begin(), reversed.end());
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(finish(connection.sourcePIDs(reversed)), expected);
    EXPECT_TRUE(waitForLogLines("Listener: sourcePIDs batch request for " + std::to_string(windows.size()) + " windows"));
    EXPECT_EQ(finish(connection.sourcePIDs({})), SourcePIDList());
}

// The item enumeration asks once for all its windows and takes the service's answers as they come.
TEST_F(PellisServiceTest, TheItemEnumerationGetsEachItemsRealOwnerInOneRequest) {
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, Defaults::store());
    const auto snapshot = finish(reader.getMenuBarItems(std::nullopt, MenuBarWindowListOption::activeSpace, true));
    ASSERT_GT(snapshot.items.size(), 20u);
    for (const auto& item : snapshot.items) {
        EXPECT_EQ(item.sourcePID, realOwnerOf(snapshot.windowsByID.at(item.windowID))) << item.title.value_or("");
    }
    EXPECT_TRUE(snapshot.appliedSourcePIDSeeds.empty()) << "no remembered answer was needed";
}

// The service's own settings file as a FIFO once held it in its first read for good: no request was answered.
TEST_F(PellisServiceTest, ASettingsFileThatIsAFifoIsNotWaitedOnAndTheServiceAnswers) {
    const std::filesystem::path settings = home().root() / "config" / "Vell" / "Preferences" /
                                           (std::string(kServiceBundleIdentifier) + ".plist");
    std::filesystem::create_directories(settings.parent_path());
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);

    finish(connection.start());
    const auto windows = itemWindows();
    SourcePIDList expected;
    for (const auto& window : windows) expected.push_back(realOwnerOf(window));
    EXPECT_EQ(finish(connection.sourcePIDs(windows)), expected);
    EXPECT_TRUE(std::filesystem::is_fifo(settings));
}

TEST_F(PellisServiceTest, AServiceWithoutAccessibilityTrustAnswersNothing) {
    control.call("control.setAccessibilityTrusted", {{"bundleIdentifier", kServiceBundleIdentifier}, {"trusted", false}});
    finish(connection.start());
    const auto windows = itemWindows();
    EXPECT_EQ(finish(connection.sourcePIDs(windows)), SourcePIDList(windows.size()));
    EXPECT_TRUE(waitForLogLines("[WARNING] [SourcePIDCache] SourcePIDCache.pid: AXHelpers.isProcessTrusted() returned "
                                "false — accessibility permission missing in XPC service"));
}

// A client whose log file lies outside the service's log folder: the service declines, and goes on serving.
TEST_F(PellisServiceTest, ARefusedLogFileGetsNoReplyAndTheServiceGoesOn) {
    auto environment = DiagnosticEnvironment::current();
    environment.logDirectory = home().root() / "elsewhere";
    const auto outsider = DiagnosticLogger::create(environment);
    outsider->setEnabled(true);
    Pellis::Connection refused(outsider);

    EXPECT_FALSE(finish(refused.sendLoggingConfiguration()));
    EXPECT_THAT(errors(), Contains(StartsWith("XPC session send failed for request configureLogging")));
    EXPECT_THAT(errors(), Contains("configureLogging request returned nil"));
    EXPECT_EQ(finish(refused.sourcePIDs(itemWindows())).size(), itemWindows().size());
}

TEST_F(PellisServiceTest, AnUndecodableMessageIsLoggedUnansweredAndTheServiceGoesOn) {
    finish(connection.start());
    XPCSession session(Pellis::kServiceName, [](const XPCError&) {});
    session.setPeerRequirement(XPCPeerRequirement::isFromSameTeam());
    session.activate();

    const auto declined = exchange(session, {{"bogus", XPCMessage::object()}});
    ASSERT_FALSE(declined.hasMessage());
    EXPECT_EQ(declined.error().code(), XPCError::Code::noReply);
    EXPECT_TRUE(waitForLogLines("[ERROR] [Listener] Listener failed to handle message with error "));

    const auto answered = exchange(session, Pellis::Request::start().encoded());
    ASSERT_TRUE(answered.hasMessage());
    EXPECT_TRUE(std::holds_alternative<Pellis::Response::Start>(Pellis::Response::decode(answered.message()).payload));
}

// This bundle's own executable, with code from outside the system's library folders and the bundle put into it by
// the dynamic loader, asks for the windows' owners: the service turns it away, while this process, which loaded no
// such code, is answered.
TEST_F(PellisServiceTest, AGenuineExecutableRunningCodePutIntoItFromOutsideIsTurnedAway) {
    finish(connection.start());
    const auto request = Pellis::Request::sourcePIDs(itemWindows()).encoded();
    const test::CodeProbe probe(xpc::ServiceEndpoint::forService(Pellis::kServiceName).socketPath,
                                xpc::encodeFrame({xpc::FrameKind::request, 1, encodeMessage(request)}));
    EXPECT_THAT(probe.outcomesInThisExecutable(), ::testing::ElementsAre("refused"));
    EXPECT_EQ(finish(connection.sourcePIDs(itemWindows())).size(), itemWindows().size()) << "the service goes on";
}

// The next request after the service died starts a new one, which hears the logging configuration again.
TEST_F(PellisServiceTest, AKilledServiceIsRelaunchedByTheNextRequestAndConfiguredAgain) {
    finish(connection.start());
    const auto attached = "Listener attached diagnostic logging to " + logger->currentLogFile()->string();
    ASSERT_TRUE(waitForLogLines(attached));
    const auto first = servicePID();
    ASSERT_TRUE(first);

    ASSERT_EQ(::kill(*first, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !errors().empty(); })) << "the client hears its session end";
    EXPECT_THAT(errors(), Contains(StartsWith("Session was cancelled with error ")));
    time.runUntilIdle();  // the handler goes on to empty the slot

    const auto windows = itemWindows();
    EXPECT_EQ(finish(connection.sourcePIDs(windows)).size(), windows.size());
    EXPECT_TRUE(waitForLogLines(attached, 2));
    // Answered after the configuration on the same session, so the background sync has its answer too.
    EXPECT_EQ(finish(connection.sourcePIDs(windows)).size(), windows.size());
    time.runUntilIdle();
    const auto second = servicePID();
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
}

// SIGTERM, which a launched service gets when its application ends: the service removes its socket and lock as it
// ends, and the runtime directory it leaves empty.
TEST_F(PellisServiceTest, AServiceEndedBySigtermLeavesNothingInTheRuntimeDirectory) {
    finish(connection.start());
    const auto pid = servicePID();
    ASSERT_TRUE(pid);
    const auto directory = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "vell";
    ASSERT_TRUE(std::filesystem::exists(directory / "com.dravik.Vell.Pellis.lock"));

    ASSERT_EQ(::kill(*pid, SIGTERM), 0);
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(directory); }));
}

}  // namespace
}  // namespace vell::test
