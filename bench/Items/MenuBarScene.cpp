#include "bench/Items/MenuBarScene.h"

#include "Simulator/Service/Scenario.h"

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
    const auto controlCenter = world.processWithBundleIdentifier("com.apple.controlcenter");
    std::optional<sim::Pid> application;
    for (std::size_t i = 0; world.statusItems().size() < itemCount; ++i) {
        if (i % kItemsPerApplication == 0) {
            sim::ApplicationDescription description;
            description.bundleIdentifier = "com.example.bench" + std::to_string(i / kItemsPerApplication);
            description.name = "Bench " + std::to_string(i / kItemsPerApplication);
            application = world.launch(description);
        }
        sim::StatusItemDescription item;
        item.autosaveName = "Generated-" + std::to_string(i);
        item.length = 24;
        if (controlCenter && i % 3 == 0) {
            item.hostedFor = *application;
            world.createStatusItem(controlCenter->pid, item);
        } else {
            world.createStatusItem(*application, item);
        }
    }
}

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
    link_ = link.get();
    platform_ = std::make_unique<SimulatedPlatform>(std::move(link));
    binding_.emplace(*platform_);
    itemService_ = std::make_unique<ItemService>(world_);
}

MenuBarScene::~MenuBarScene() {
    itemService_.reset();
    binding_.reset();
}

}  // namespace vell::bench
