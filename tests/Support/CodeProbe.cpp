/*
 * Sets up the variables that bring the probe into another process and reads back what it recorded
 * there. The constructor writes the request to a file in the object's own temporary folder, and
 * the answers are gathered beside it. Keep the object until the process has run and outcomes() has
 * been read.
 */
#include "tests/Support/CodeProbe.h"

#include "tests/Support/BuildTree.h"
#include "tests/Support/ToolProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vell::test {

CodeProbe::CodeProbe(const std::filesystem::path& socket, const std::vector<std::uint8_t>& request) : socket_(socket) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // process can be started.
    std::ofstream(folder_.path() / "request", std::ios::binary)
        .write(reinterpret_cast<const char*>(request.data()), static_cast<std::streamsize>(request.size()));
}

std::map<std::string, std::string> CodeProbe::preloaded() const {
    auto environment = forQt();
    environment["LD_PRELOAD"] = (plugInFolder() / "generic" / "libCodeProbeGeneric.so").string();
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    // Added after the inherited options, which are kept.
    environment["ASAN_OPTIONS"] = std::string(asanOptions ? asanOptions : "") + ":verify_asan_link_order=0";
    return environment;
}

std::map<std::string, std::string> CodeProbe::forQt() const {
    return {{"VELL_PROBE_SOCKET", socket_.string()},
            {"VELL_PROBE_REQUEST", (folder_.path() / "request").string()},
            {"VELL_PROBE_ANSWER", (folder_.path() / "answers").string()}};
}

std::filesystem::path CodeProbe::plugInFolder() { return fromBuildTree("code-probe-plugins"); }

std::vector<std::string> CodeProbe::outcomesInThisExecutable() const {
    // Listing the tests instead of running them keeps the child from reaching this call again and
    // starting children of its own.
    ToolProcess genuine(std::filesystem::read_symlink("/proc/self/exe").string(), {"--gtest_list_tests"}, preloaded());
    genuine.readOutputs();
    EXPECT_EQ(genuine.wait(), 0);
    return outcomes();
}

std::vector<std::string> CodeProbe::outcomes() const {
    std::vector<std::string> lines;
    // If no probe wrote the file, the stream fails to open and the list stays empty.
    std::ifstream answers(folder_.path() / "answers");
    for (std::string line; std::getline(answers, line);) lines.push_back(line);
    return lines;
}

}  // namespace vell::test
