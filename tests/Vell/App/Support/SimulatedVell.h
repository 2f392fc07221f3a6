#pragma once

#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vell::test {

// The real Vell, from its bundle in the build, on a `vell-sim serve` of a scenario, with settings, logs and caches of
// its own; `prepare` writes its settings (the `defaults` tool on them is `defaults`) before it starts. Real
// processes answer in real time: each wait looks again until a bound.
class SimulatedVell {
public:
    static constexpr auto kBound = std::chrono::seconds(60);
    static constexpr char kDomain[] = "com.dravik.Vell";
    using Preparation = std::function<void(SimulatedVell&)>;

    SimulatedVell(const std::filesystem::path& scenario, const Preparation& prepare)
        : simulator_{{"--scenario", scenario.string()}},
          vell_{(prepare ? prepare(*this) : void(), std::string("../Vell.app/Contents/MacOS/Vell")), {}, environment()} {}
    ~SimulatedVell() {
        vell_.stop();
        simulator_.stop();
    }

    const sim::test::SimulatorProcess& simulator() const { return simulator_; }
    ToolResult defaults(const std::vector<std::string>& arguments) const {
        return runTool(builtTool("defaults").string(), arguments,
                       {{"XDG_CONFIG_HOME", simulator_.configHome().string()}});
    }
    // Stores these bytes as data under the key.
    bool writeData(const std::string& key, const std::string& bytes) const {
        return defaults({"write", kDomain, key, "-data", defaultsData(bytes)}).status == 0;
    }
    bool writeStrings(const std::string& key, const std::vector<std::string>& values) const {
        std::vector<std::string> arguments = {"write", kDomain, key, "-array"};
        arguments.insert(arguments.end(), values.begin(), values.end());
        return defaults(arguments).status == 0;
    }
    std::vector<LayoutItem> layout() const { return parseLayout(simulator_.run({"layout"}).out); }
    std::optional<LayoutItem> item(const std::string& title) const {
        for (const LayoutItem& shown : layout()) {
            if (shown.title == title) return shown;
        }
        return std::nullopt;
    }
    bool isOnScreen(const std::string& title) const {
        const auto shown = item(title);
        return shown && shown->onScreen;
    }
    // Set up with the hidden section hidden: the hidden divider has grown to push its items off the bar.
    bool hidesTheHiddenSection() const {
        const auto divider = item("Vell.ControlItem.Hidden");
        return divider && divider->width >= 10000;
    }
    // The lines of `vell-sim notifications` that hold `text`.
    std::vector<std::string> notificationsWith(const std::string& text) const {
        std::vector<std::string> lines;
        std::istringstream listed(simulator_.run({"notifications"}).out);
        for (std::string line; std::getline(listed, line);) {
            if (line.find(text) != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound = kBound) const {
        for (const auto deadline = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < deadline;) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

private:
    std::map<std::string, std::string> environment() const { return vellEnvironment(simulator_, home_.path()); }

    const TemporaryFolder home_{"vell-home"};
    sim::test::SimulatorProcess simulator_;
    ToolProcess vell_;
};

}  // namespace vell::test
