#include "Simulator/Tool/Serve.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Simulator/Link/SocketPath.h"
#include "Simulator/Service/Scenario.h"
#include "Simulator/Service/WorldService.h"
#include "Simulator/Tool/SimulatorServer.h"

#include <fmt/format.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace vell::sim {

namespace {

// Puts the scenario file's name in front of whatever is wrong with the scenario.
template <typename Step>
auto inScenarioFile(const CommandArguments& arguments, Step&& step) {
    try {
        return step();
    } catch (const ScenarioError& error) {
        if (!arguments.has("scenario")) throw;
        throw ScenarioError("scenario " + arguments.option("scenario") + ": " + error.what());
    }
}

nlohmann::json readScenario(const CommandArguments& arguments) {
    if (!arguments.has("scenario")) return parseScenario(defaultScenarioText());
    const std::string file = arguments.option("scenario");
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read scenario " + file);
    std::stringstream text;
    text << in.rdbuf();
    return parseScenario(text.str());
}

// A descriptor that turns SIGINT and SIGTERM into something the loop can watch.
int stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

void serve(const CommandArguments& arguments) {
    const nlohmann::json scenario = inScenarioFile(arguments, [&] { return readScenario(arguments); });
    const int signals = stopSignals();
    RunLoop loop;
    loop.makeMain();
    World world(loop);
    WorldService service(world);
    const auto socket = simulatorSocketPath();
    // Claimed first: the scenario writes the applications' defaults domains, which a server already running
    // there owns.
    SimulatorServer server(loop, service, socket);
    inScenarioFile(arguments, [&] { loadScenario(world, scenario); });
    const WatchId stopWatch = loop.watch(signals, FdEvents::readable, [&](FdEvents) { loop.stop(); });
    fmt::print("vell-sim: serving on {}\n", socket.string());
    std::fflush(stdout);
    loop.run();
    loop.unwatch(stopWatch);
    close(signals);
}

}  // namespace vell::sim
