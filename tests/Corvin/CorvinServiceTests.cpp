#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Graphics/Png.h"
#include "Platform/Simulated/ScreenCapture/CaptureWire.h"
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/WireFrame.h"
#include "Platform/XPC/XPCSession.h"
#include "Shared/Messages/CorvinResponse.h"
#include "Simulator/Protocol/Codec.h"
#include "Vell/Items/CorvinConnection.h"
#include "Vell/Items/ServiceSession.h"
#include "tests/Shared/Messages/FrameWindows.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/CodeProbe.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <regex>
#include <sstream>

// The real capture service, started on demand from this test bundle, on a simulated Mac of its own, driven by the
// application's client.

namespace vell {
namespace {

using namespace std::chrono_literals;
using Corvin::CaptureBatchResponse;
using Corvin::Frame;
using Corvin::Request;
using Corvin::Response;
using ::testing::IsEmpty;
using test::windowsOf;

constexpr std::uint32_t kOption = 9;
constexpr double kDisplayScale = 2;  // the default scenario's MacBook

ImageRef imageOf(const Frame& frame) {
    const ImageFormat format{static_cast<int>(frame.width),
                             static_cast<int>(frame.height),
                             8,
                             32,
                             static_cast<std::size_t>(frame.bytesPerRow),
                             ColorSpace::deviceRGB,
                             BitmapInfo(Frame::bitmapInfo)};
    return CGImage::create(format, frame.pixels);
}

class CorvinServiceTest : public test::ServiceClientFixture {
protected:
    CorvinServiceTest() : ServiceClientFixture("Corvin.Connection") {
        home().setEnvironment("VELL_SIM_SOCKET", simulator.socket().string());
    }

    nlohmann::json control(const std::string& call, nlohmann::json args = nlohmann::json::object()) {
        const auto reply = world->call(call, std::move(args));
        if (!reply.ok()) throw std::runtime_error(call + " failed: " + reply.message);
        return reply.result;
    }

    // The items on screen, left to right, with their frames in points.
    std::vector<std::pair<WindowID, Rect>> onScreenItems() {
        std::vector<std::pair<WindowID, Rect>> items;
        const auto layout = control("control.layout");
        for (const auto& item : layout.at("items")) {
            if (!item.at("onScreen").get<bool>()) continue;
            const auto window = item.at("window").get<WindowID>();
            const auto frame = control("windowServer.screenRectForWindow", {{"window", window}});
            items.emplace_back(window, sim::codec::decodeRect(frame));
        }
        return items;
    }

    std::vector<WindowID> onScreenWindows() {
        std::vector<WindowID> windows;
        for (const auto& [window, frame] : onScreenItems()) windows.push_back(window);
        return windows;
    }

    // The window as a screenshot of the display shows it, alone.
    ImageRef screenshotOf(WindowID window, const Rect& frame) {
        const auto display = control("windowServer.mainDisplay");
        return captureWire::decodeFrame(control("capture.screenshot", {{"display", display},
                                                                       {"including", true},
                                                                       {"windows", {window}},
                                                                       {"sourceRect", sim::codec::encode(frame)},
                                                                       {"showsCursor", false},
                                                                       {"ignoresShadows", true}}));
    }

    std::vector<Frame> capture(std::vector<WindowID> windows, double scale = kDisplayScale) {
        return finish(connection.capture(std::move(windows), kOption, scale));
    }

    // The service's lines in the application's log file, as "[LEVEL] [Category] message".
    std::vector<std::string> serviceLines() const {
        static const std::regex kEntry(R"(^\S+ \S+ (\[[A-Z]+\] \[(CaptureListener|Bridging|SkyLightAPI)\] .*)$)");
        std::vector<std::string> found;
        std::istringstream lines(test::readFile(logger->currentLogFile().value()));
        std::string line;
        std::smatch match;
        while (std::getline(lines, line)) {
            if (std::regex_match(line, match, kEntry)) found.push_back(match[1].str());
        }
        return found;
    }

    std::size_t serviceLinesStartingWith(const std::string& start) const {
        const auto lines = serviceLines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
    }

    // Waits for the service to write a line beginning so.
    bool waitForServiceLine(const std::string& start) {
        return waitUntil([&] { return serviceLinesStartingWith(start) > 0; });
    }

    sim::test::SimulatorProcess simulator;
    std::unique_ptr<sim::SocketLink> world = sim::SocketLink::connect(simulator.socket(), nullptr);
    Corvin::Connection connection{logger};
};

TEST_F(CorvinServiceTest, TheDefaultScenariosItemsComeBackAsTheWindowServerShowsThem) {
    const auto items = onScreenItems();
    ASSERT_GE(items.size(), 5u);
    const auto frames = capture(onScreenWindows());
    ASSERT_EQ(windowsOf(frames), onScreenWindows());

    for (std::size_t index = 0; index < frames.size(); ++index) {
        const auto& [window, frame] = items[index];
        // Through a PNG file, as a person would look at it.
        const auto file = home().root() / ("item-" + std::to_string(window) + ".png");
        writePng(file, *imageOf(frames[index]));
        const auto shown = readPng(file);
        const auto expected = screenshotOf(window, frame);
        ASSERT_EQ(shown->width(), expected->width()) << window;
        ASSERT_EQ(shown->height(), expected->height()) << window;
        bool visible = false;
        for (int y = 0; y < shown->height(); ++y) {
            for (int x = 0; x < shown->width(); ++x) {
                const Pixel got = shown->pixel(x, y);
                const Pixel want = expected->pixel(x, y);
                visible = visible || got.alpha > 0;
                ASSERT_NEAR(got.alpha, want.alpha, 1) << window << " at " << x << ", " << y;
                ASSERT_NEAR(got.red, want.red, 1) << window << " at " << x << ", " << y;
                ASSERT_NEAR(got.green, want.green, 1) << window << " at " << x << ", " << y;
                ASSERT_NEAR(got.blue, want.blue, 1) << window << " at " << x << ", " << y;
            }
        }
        EXPECT_TRUE(visible) << window;
    }
}

// This bundle's own executable, with code from outside the system's library folders and the bundle put into it by
// the dynamic loader, asks for the items' pixels: the service turns it away, and goes on capturing for this
// process, which loaded no such code.
TEST_F(CorvinServiceTest, AGenuineExecutableRunningCodePutIntoItFromOutsideIsTurnedAway) {
    ASSERT_FALSE(capture(onScreenWindows()).empty());
    const auto request = Request::captureBatch({7, onScreenWindows(), kOption, kDisplayScale}).encoded();
    const test::CodeProbe probe(xpc::ServiceEndpoint::forService(Corvin::Connection::kServiceName).socketPath,
                                xpc::encodeFrame({xpc::FrameKind::request, 1, encodeMessage(request)}));
    EXPECT_THAT(probe.outcomesInThisExecutable(), ::testing::ElementsAre("refused"));
    EXPECT_EQ(windowsOf(capture(onScreenWindows())), onScreenWindows());
}

TEST_F(CorvinServiceTest, AScaleOtherThanTheDisplaysGivesNoFramesAndSaysWhy) {
    EXPECT_THAT(capture(onScreenWindows(), 1), IsEmpty());
    EXPECT_TRUE(waitForServiceLine("[DEBUG] [CaptureListener] captureFrames: width mismatch (expected "));
}

TEST_F(CorvinServiceTest, AWindowRemovedBeforeTheBatchIsLeftOut) {
    const auto windows = onScreenWindows();
    control("control.removeItem", {{"window", windows[1]}});
    EXPECT_EQ(windowsOf(capture({windows[0], windows[1], windows[2]})), (std::vector<WindowID>{windows[0], windows[2]}));
}

TEST_F(CorvinServiceTest, ATransparentItemGivesNoFrames) {
    const auto blank = control("control.addItem", {{"bundleIdentifier", "com.apple.finder"},
                                                   {"item", {{"autosaveName", "blank"}, {"glyph", ""}, {"length", 30}}}});
    EXPECT_THAT(capture({blank.at("window").get<WindowID>()}), IsEmpty());
}

TEST_F(CorvinServiceTest, ANullImageFromTheWindowServerIsLoggedAndGivesNoFrames) {
    const auto windows = onScreenWindows();
    control("control.injectFault", {{"call", "windowServer.windowListImage"}, {"kind", "errorCode"}});
    EXPECT_THAT(capture({windows[0], windows[1]}), IsEmpty());
    const auto named = "(IDs: [" + std::to_string(windows[0]) + ", " + std::to_string(windows[1]) + "])";
    EXPECT_TRUE(waitForServiceLine("[WARNING] [Bridging] captureWindowsImage: SLWindowListCreateImageFromArray "
                                   "returned nil for 2 windows " + named));
    EXPECT_TRUE(waitForServiceLine("[DEBUG] [CaptureListener] captureFrames: SkyLight returned nil for 2 windows"));
}

TEST_F(CorvinServiceTest, AnUndecodableMessageIsLoggedAndAnsweredWithNoReply) {
    capture({});  // the service now writes into the application's log file
    std::atomic<bool> answered{false};
    std::optional<XPCError::Code> error;
    XPCSession session("com.dravik.Vell.Corvin", [](const XPCError&) {});
    session.setPeerRequirement(XPCPeerRequirement::isFromSameTeam());
    session.activate();
    session.send({{"bogus", XPCMessage::object()}}, [&](XPCReply reply) {
        if (!reply.hasMessage()) error = reply.error().code();
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered.load(); }));
    EXPECT_EQ(error, XPCError::Code::noReply);
    EXPECT_TRUE(waitForServiceLine("[ERROR] [CaptureListener] Capture listener failed to handle message with error "));
}

// The answer to recycle goes out before the process ends, and so do the lines it logged: the lines of the batch just
// before are in the file by the time a new process answers.
TEST_F(CorvinServiceTest, RecycleIsAnsweredThenTheProcessEndsAndTheNextOneIsANewInstance) {
    const WindowID item = onScreenWindows().front();
    capture({item});
    ServiceSession session(Corvin::Connection::kServiceName, GlobalQueue::userInteractive(),
                           DiagLog("Corvin.Connection", logger), {}, [] {});
    const auto send = [&](const Request& request) {
        const ExchangeFailureAction ignore = [](const std::exception&) {};
        return finish(session.send<Response>(request.encoded(), ignore, ignore));
    };
    const auto batch = [&](std::uint64_t requestID) -> std::optional<CaptureBatchResponse> {
        const auto reply = send(Request::captureBatch({requestID, {item}, kOption, kDisplayScale}));
        if (!reply) return std::nullopt;
        return std::get<CaptureBatchResponse>(reply->payload);
    };

    const auto before = batch(1);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->frames.size(), 1u);
    EXPECT_EQ(send(Request::recycle()), Response::recycle());

    // While it ends, the old process may still take a request, or drop it; the client then tries again on a new
    // session, as the application's does.
    std::optional<CaptureBatchResponse> after;
    for (std::uint64_t requestID = 2; requestID < 10 && (!after || after->instanceID == before->instanceID);
         ++requestID) {
        session.cancel("next attempt");
        after = batch(requestID);
    }
    ASSERT_TRUE(after);
    EXPECT_NE(after->instanceID, before->instanceID);
    EXPECT_EQ(after->frames.size(), 1u);
    EXPECT_EQ(batch(after->requestID + 1).value().instanceID, after->instanceID) << "one process, one instance";
    // The batch before the recycle and the one before that; the new process writes none, nothing configured it.
    EXPECT_GE(serviceLinesStartingWith("[DEBUG] [Bridging] captureWindowsImage: captured 1 windows"), 2u);
}

}  // namespace
}  // namespace vell
