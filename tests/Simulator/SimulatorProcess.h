#pragma once

#include "Platform/Graphics/CGImage.h"
#include "Simulator/Link/SocketLink.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vell::sim::test {

// A `vell-sim serve` of its own for one test, listening in a private temporary directory that also holds its
// Preferences folder; stopped with SIGTERM when it goes away.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const std::vector<std::string>& serveArguments = {});

    const std::filesystem::path& directory() const { return directory_.path(); }
    std::filesystem::path socket() const { return directory() / "vell-sim.sock"; }
    // The server's XDG_CONFIG_HOME, and so where the simulated applications' defaults domains are kept.
    std::filesystem::path configHome() const { return directory() / "config"; }

    // A connection as Vell: this process, an accessory application. Pushes run on `pushExecutor`, when there is one.
    std::unique_ptr<SocketLink> connectAsVell(Executor* pushExecutor = nullptr) const;

    // A client command of vell-sim against this simulator.
    vell::test::ToolResult run(const std::vector<std::string>& arguments) const;
    // The active display's every pixel, as `vell-sim snapshot --whole` draws it, fetched in this process: a look
    // that needs no PNG written and read back.
    ImageRef wholeDisplay() const;
    // Stops the server and waits for it; answers its exit status.
    int stop() { return server_.stop(); }

private:
    vell::test::TemporaryFolder directory_{"sim-test"};
    vell::test::ToolProcess server_;
};

}  // namespace vell::sim::test
