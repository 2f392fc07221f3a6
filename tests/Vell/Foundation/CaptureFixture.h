#pragma once

#include "Platform/Simulated/ScreenCapture/SimulatedScreenCaptureKit.h"
#include "Vell/Foundation/WindowCapture.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/SystemLogRecorder.h"

#include <string>
#include <vector>

namespace vell::test {

// A simulated MacBook with two items of one application, the application's screen capture on it, and the
// system log recorded.
class CaptureTest : public sim::test::SimulatedMacTest {
protected:
    SystemLogRecorder logs;
    SimulatedScreenCaptureKit kit{vell};
    WindowCapture windowCapture{kit};
    sim::Pid app = launch("com.example.app");
    sim::StatusItemID right = addItem(app, "right", 10);
    sim::StatusItemID left = addItem(app, "left", 20);

    WindowID windowNumberOf(sim::StatusItemID item) const { return windowOf(item).number; }

    std::vector<std::string> messages(const std::string& category) const { return logs.messages(category); }
    const sim::CaptureCounters& counters() const { return world.captureCounters(); }
};

}  // namespace vell::test
