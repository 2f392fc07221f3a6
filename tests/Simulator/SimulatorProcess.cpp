#include "tests/Simulator/SimulatorProcess.h"

#include <stdexcept>

namespace vell::sim::test {

namespace {

// How long a starting simulator may take before the test gives up on it.
constexpr int kStartLimitMs = 20000;

std::vector<std::string> serveCommand(const std::vector<std::string>& serveArguments) {
    std::vector<std::string> arguments = {"serve"};
    arguments.insert(arguments.end(), serveArguments.begin(), serveArguments.end());
    return arguments;
}

}  // namespace

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& serveArguments)
    : server_("vell-sim", serveCommand(serveArguments),
              {{"VELL_SIM_SOCKET", socket().string()}, {"XDG_CONFIG_HOME", configHome().string()}}) {
    const vell::test::ToolResult started = server_.readOutputs("serving on", kStartLimitMs);
    if (started.out.find("serving on") == std::string::npos) {
        throw std::runtime_error("vell-sim did not start: " + started.err);
    }
}

std::unique_ptr<SocketLink> SimulatorProcess::connectAsVell(Executor* pushExecutor) const {
    return SocketLink::connect(socket(), pushExecutor,
                               ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory));
}

vell::test::ToolResult SimulatorProcess::run(const std::vector<std::string>& arguments) const {
    return vell::test::runTool("vell-sim", arguments, {{"VELL_SIM_SOCKET", socket().string()}});
}

}  // namespace vell::sim::test
