#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vell::sim::test {

// The outcome of running a program to its end.
struct ProgramResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs build/<preset>/bin/vell-sim with the given environment added to this process's, to its end.
ProgramResult runVellSim(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment);

// A `vell-sim serve` of its own for one test, listening in a private temporary directory; stopped with SIGTERM
// when it goes away.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const std::vector<std::string>& serveArguments = {});
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path socket() const { return directory_ / "vell-sim.sock"; }

    // A client command of vell-sim against this simulator.
    ProgramResult run(const std::vector<std::string>& arguments) const;
    // Stops the server and waits for it; answers its exit status.
    int stop();

private:
    std::filesystem::path directory_;
    pid_t pid_ = -1;
};

}  // namespace vell::sim::test
