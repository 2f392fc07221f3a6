/*
 * Sets up a simulated menu bar and the item service beside it, and performs the smallest sets of
 * calls that fuller operations are measured against. The constructor fills the world first,
 * because the process list and the service's table are each taken from it once. Calls then go
 * through a counting link owned by the platform, while source-process requests go to the service.
 * The waits run the main loop, so a scene needs one in place.
 */
#include "bench/Items/MenuBarScene.h"

#include "Platform/Events/EventSystem.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Shared/WindowServer/Bridging.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Service/Scenario.h"
#include "Vell/Items/PellisConnection.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <set>
#include <string>

namespace vell::bench {

namespace {

// Generated applications each show this many items; every third item is hosted by Control Center.
constexpr std::size_t kItemsPerApplication = 5;

sim::ProcessIdentity ownIdentity() {
    return sim::ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory);
}

void addGeneratedItems(sim::World& world, std::size_t itemCount) {
    // Its process identifier, not the record: launching applications moves the world's process records.
    const sim::Process* controlCenterProcess = world.processWithBundleIdentifier("com.apple.controlcenter");
    // Without a Control Center process this stays empty, and each generated item goes to its own
    // application.
    const std::optional<sim::Pid> controlCenter =
        controlCenterProcess ? std::optional(controlCenterProcess->pid) : std::nullopt;
    std::optional<sim::Pid> application;
    // The limit is the bar's total, while i counts only generated items: a scenario already
    // showing itemCount items gets none, and none are removed if it shows more.
    for (std::size_t i = 0; world.statusItems().size() < itemCount; ++i) {
        // i = 0 launches the first application, so application is set before its first use; i = 5
        // launches the second.
        if (i % kItemsPerApplication == 0) {
            sim::ApplicationDescription description;
            description.bundleIdentifier = "com.example.bench" + std::to_string(i / kItemsPerApplication);
            description.name = "Bench " + std::to_string(i / kItemsPerApplication);
            application = world.launch(description);
        }
        sim::StatusItemDescription item;
        item.autosaveName = "Generated-" + std::to_string(i);
        item.length = 24;
        // At i = 3 Control Center owns the item, but it is recorded as hosted for the first
        // application, which also owns items 1, 2 and 4.
        if (controlCenter && i % 3 == 0) {
            item.hostedFor = *application;
            world.createStatusItem(*controlCenter, item);
        } else {
            world.createStatusItem(*application, item);
        }
    }
}

// Takes both the owner and the hosted application of each item; the set leaves one entry per
// process, however many items it has.
std::vector<ProcessID> processesBehindItems(const sim::World& world) {
    std::set<ProcessID> processes;
    for (const auto& item : world.statusItems()) {
        processes.insert(item.owner);
        if (item.hostedFor) processes.insert(*item.hostedFor);
    }
    return {processes.begin(), processes.end()};
}

}  // namespace

MenuBarScene::MenuBarScene(std::size_t itemCount)
    : world_(RunLoop::main()), local_(worldService_, RunLoop::main(), ownIdentity()) {
    sim::loadScenario(world_, sim::parseScenario(sim::defaultScenarioText()));
    addGeneratedItems(world_, itemCount);
    processes_ = processesBehindItems(world_);
    auto link = std::make_unique<CountingLink>(local_);
    // The plain pointer is kept for counting before ownership moves to the platform, so it is
    // valid only as long as platform_ lives.
    link_ = link.get();
    platform_ = std::make_unique<SimulatedPlatform>(std::move(link));
    binding_.emplace(*platform_);
    itemService_ = std::make_unique<ItemService>(world_);
}

// Asked of the simulated Mac itself, past what the platform keeps, so the minimum is what a reading from nothing
// takes.
void MenuBarScene::minimumReads() const {
    const sim::Reply list = link_->call(sim::callNames::windowServer::processMenuBarWindowList, nlohmann::json::object());
    const sim::Reply descriptions = link_->call(sim::callNames::windowServer::windowDescriptions, {{"windows", list.result}});
    std::vector<WindowInfo> windows;
    for (const auto& description : descriptions.result) {
        // A description that does not give a window is left out, and the service is not asked
        // about it.
        if (auto window = WindowInfo::fromDescription(description)) windows.push_back(std::move(*window));
    }
    // The cost grows with processes, not items: three processes make two window calls and three
    // workspace calls, beside the service request.
    for (const ProcessID pid : processes_) {
        benchmark::DoNotOptimize(link_->call(sim::callNames::workspace::application, {{"pid", pid}}));
    }
    auto answers = finishOnMain(itemServiceClient_->sourcePIDs(std::move(windows)));
    benchmark::DoNotOptimize(answers.data());
}

void MenuBarScene::minimumMove(WindowID moving, WindowID target) const {
    const Bridging bridging = Bridging::bound();
    const std::vector<WindowID> pair = {moving, target};
    auto settled = WindowInfo::createWindows(bridging, pair);
    auto answers = finishOnMain(itemServiceClient_->sourcePIDs(settled));
    benchmark::DoNotOptimize(answers.data());
    // Read afresh rather than reusing settled, since the records just before the events are a
    // separate read in the minimum.
    const auto before = WindowInfo::createWindows(bridging, pair);
    EventSystem& events = PlatformBinding::platform().events();
    // The moving window comes first in the pair, so the front record gives the pointer's place;
    // with no record left, the events go to the origin.
    const Point location = before.empty() ? Point{} : Point{before.front().bounds.midX(), before.front().bounds.midY()};
    for (int event = 0; event < 2; ++event) {
        events.post(Event::mouse(EventType::mouseMoved, location, MouseButton::left),
                    EventTapLocation::sessionEventTap());
    }
    const auto after = WindowInfo::createWindows(bridging, pair);
    benchmark::DoNotOptimize(after.data());
}

// The service stops and the binding is released while the platform and its link still exist.
MenuBarScene::~MenuBarScene() {
    itemService_.reset();
    binding_.reset();
}

}  // namespace vell::bench
