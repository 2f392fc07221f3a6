/*
 * Runs the accessibility library against a simulator in a separate process, reached over a link.
 * One test compares the element trees with the window server's list, one holds a call on a hung
 * application while another is served, and one follows a notification back to this process.
 * Requests that change the simulated world go through the link as named calls, while elements are
 * read through the library. Virtual time belongs to this process, so a test has to advance it to
 * end a time-out.
 */
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/Observer.h"
#include "Shared/Lorvick/UIElement.h"
#include "tests/Platform/WindowServer/StatusItemWindows.h"
#include "tests/Shared/Lorvick/LorvickFixture.h"
#include "tests/Simulator/LinkWait.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <map>
#include <set>

namespace vell::lorvick {
namespace {

// Vell in this process reading the accessibility trees of a real vell-sim serving the built-in scenario.
// Time-outs are waited for in this process, so virtual time still drives them.
class LorvickOverSocketTest : public vell::test::VirtualTimeFixture {
protected:
    // Declaration order matters: the platform needs the running simulator, and the link and the
    // binding refer to the platform. Destruction runs in reverse, so the simulator outlives its
    // users.
    sim::test::SimulatorProcess simulator;
    SimulatedPlatform platform{simulator.connectAsVell(&loop)};
    sim::Link& link = platform.link();
    PlatformBinding binding{platform};

    ProcessID pidOf(const std::string& bundleIdentifier) {
        for (const auto& application : platform.workspace().runningApplications()) {
            if (application.bundleIdentifier == bundleIdentifier) return application.processIdentifier;
        }
        // Records a failure without stopping the test; -1 then stands for a process that was not
        // found.
        ADD_FAILURE() << "not running: " << bundleIdentifier;
        return -1;
    }
    // The frames of the status-item windows by their titles, as the window server lists them.
    std::map<std::string, Rect> itemWindows() {
        std::map<std::string, Rect> frames;
        for (const auto& description : vell::test::statusItemWindowDescriptions(platform.windowServer())) {
            const auto& bounds = description.at(kCGWindowBounds);
            // Windows that share a title share a key, so the last one listed wins.
            frames[description.at(kCGWindowName).get<std::string>()] =
                makeRect(bounds.at("X"), bounds.at("Y"), bounds.at("Width"), bounds.at("Height"));
        }
        return frames;
    }
};

TEST_F(LorvickOverSocketTest, EveryStatusItemIsAChildOfItsApplicationsExtrasMenuBarWithTheFrameOfItsWindow) {
    std::map<std::string, Rect> frames;
    std::map<std::string, std::set<ProcessID>> owners;
    for (const UIElement& application : UIElement::all()) {
        const auto extras = application.attribute<UIElement>(Attribute::extrasMenuBar);
        // An application without status items has no extras menu bar and is passed over.
        if (!extras) continue;
        const auto items = extras->arrayAttribute<UIElement>(Attribute::children);
        for (const UIElement& item : *items) {
            const std::string identifier = *item.attribute<std::string>(Attribute::identifier);
            frames[identifier] = *item.attribute<Rect>(Attribute::frame);
            // Two items may carry the same identifier. The frame map then keeps the last frame
            // read, while this set gathers both owners, as the check of "Item-1" below needs.
            owners[identifier].insert(item.pid());
        }
    }
    EXPECT_EQ(frames, itemWindows());
    // Counts distinct identifiers, not items: "Item-1" has two owners but adds one to the 25.
    EXPECT_EQ(frames.size(), 25u);
    EXPECT_EQ(owners.at("Item-1"), (std::set<ProcessID>{pidOf("com.apple.weather"), pidOf("com.apple.controlcenter")}))
        << "an item Control Center shows for Weather is Weather's child, and Control Center's in its generic slot";
    EXPECT_EQ(owners.at("WiFi"), std::set<ProcessID>{pidOf("com.apple.controlcenter")});
    EXPECT_EQ(owners.at("Meeting"), std::set<ProcessID>{pidOf("us.zoom.xos")});
}

TEST_F(LorvickOverSocketTest, AHungApplicationHoldsOnlyTheCallerWhileTheSimulatorAnswersOthers) {
    // The element is fetched and its time-out set while the application still answers.
    const UIElement zoom = *UIElement::forProcessID(pidOf("us.zoom.xos"));
    zoom.setMessagingTimeout(2);
    ASSERT_TRUE(link.call("control.setUnresponsive", {{"bundleIdentifier", "us.zoom.xos"}, {"unresponsive", true}}).ok());
    // Taken before the call starts, so that the wait below sees one more sleeper even if other
    // threads were asleep already.
    const std::size_t sleeping = sleepingThreadCount();
    // The lambda refers to locals of this test, which stay alive because the result is collected
    // before the test ends.
    auto held = std::async(std::launch::async, [&] {
        return test::codeThrownBy([&] { zoom.attribute<std::string>(Attribute::title); });
    });
    test::waitForSleepers(sleeping + 1);
    // Runs while the other call is still asleep, since virtual time has not moved; an answer here
    // shows that the hung application does not block the link.
    EXPECT_EQ(UIElement::forProcessID(pidOf("com.apple.finder"))->attribute<std::string>(Attribute::title), "Finder");
    time.advance(std::chrono::seconds(2));
    EXPECT_EQ(held.get(), AXErrorCode::cannotComplete);
}

TEST_F(LorvickOverSocketTest, NotificationsTravelFromTheSimulatorToTheObserversLoop) {
    const ProcessID weather = pidOf("com.apple.weather");
    std::vector<AXNotification> received;
    const auto observer = Observer::create(weather, [&](Observer&, const UIElement&, AXNotification notification) {
        // No lock is needed: the observer is made on this thread, whose loop also runs the
        // callback.
        received.push_back(notification);
    });
    observer->addNotification(AXNotification::applicationActivated, *UIElement::forProcessID(weather));
    ASSERT_TRUE(link.call("workspace.activate", {{"pid", weather}}).ok());
    // The event has to cross from the other process first, so the loop is run until the callback
    // has fired instead of once.
    EXPECT_TRUE(sim::test::runUntilOverLink(loop, link, [&] { return !received.empty(); }));
    EXPECT_THAT(received, testing::ElementsAre(AXNotification::applicationActivated));
}

}  // namespace
}  // namespace vell::lorvick
