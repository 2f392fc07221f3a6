#pragma once

#include "tests/Simulator/SimulatorProcess.h"

#include <filesystem>
#include <map>
#include <string>

namespace vell::test {

// What the real Vell starts with on `simulator`: its socket and settings there, and its state, caches and data in
// folders of `home`.
inline std::map<std::string, std::string> vellEnvironment(const sim::test::SimulatorProcess& simulator,
                                                          const std::filesystem::path& home) {
    return {{"VELL_SIM_SOCKET", simulator.socket().string()},
            {"XDG_CONFIG_HOME", simulator.configHome().string()},
            {"XDG_STATE_HOME", (home / "state").string()},
            {"XDG_CACHE_HOME", (home / "cache").string()},
            {"XDG_DATA_HOME", (home / "data").string()}};
}

}  // namespace vell::test
