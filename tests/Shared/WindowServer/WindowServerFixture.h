#pragma once

#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"
#include "Shared/WindowServer/Bridging.h"
#include "tests/Shared/WindowServer/DiagnosticCapture.h"
#include "tests/Simulator/RecordingLink.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <map>
#include <string>
#include <vector>

namespace vell::test {

// A simulated MacBook with one application and two items, and the window-server wrappers over it: every
// window-server call they make is recorded, and their log lines land in a file of the test's own.
class WindowServerFixture : public sim::test::SimulatedMacTest {
protected:
    // The calls made since the last look, each as its short name with the window it names, if any:
    // "windowLevel 101", "activeDisplays".
    std::vector<std::string> calls();

    // The category's entries since the last look, as "[LEVEL] message".
    std::vector<std::string> logged(const std::string& category = "Bridging");

    // Arms a fault for the next call of `call` (named without its "windowServer." prefix).
    void arm(const std::string& call, sim::FaultKind kind, std::int64_t target = 0);

    // Answers the next calls of `call` (named without its prefix) in turn; a missing reply passes the call on.
    void script(const std::string& call, std::deque<std::optional<sim::Reply>> replies);

    WindowID windowNumberOf(sim::StatusItemID item) const { return windowOf(item).number; }
    // The menu-bar window of a display.
    WindowID menuBarWindowOf(DisplayID display) const;

    static constexpr std::int32_t kInjectedError = 1004;
    static constexpr const char* kInjectedErrorText = "1004: cannotComplete";

    DiagnosticCapture diagnostics;
    RecordingLink link{vell};
    SimulatedWindowServer windowServer{link};
    Bridging bridging{windowServer, diagnostics.logger("Bridging")};

    sim::Pid app = launch("com.example.app");
    sim::StatusItemID right = addItem(app, "right", 10);
    sim::StatusItemID left = addItem(app, "left", 20);

private:
    std::map<std::string, std::size_t> entriesSeen_;
};

}  // namespace vell::test
