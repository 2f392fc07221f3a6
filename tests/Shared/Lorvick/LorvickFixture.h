#pragma once

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/ThreadSleep.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/AttributeValue.h"
#include "Shared/Lorvick/UIElement.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/SystemLogRecorder.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <future>
#include <string>
#include <vector>

namespace vell::lorvick {

// Elements show as their descriptions in test failures.
inline void PrintTo(const UIElement& element, std::ostream* out) { *out << element.description(); }

}  // namespace vell::lorvick

namespace vell::lorvick::test {

// The code an AXError thrown by `call` carries; success when it throws none.
AXErrorCode codeThrownBy(const std::function<void()>& call);

// Waits (in real time) until `count` threads are asleep on applications that do not answer.
void waitForSleepers(std::size_t count);

// Waits (in real time) until `count` threads wait for an element whose lock another call holds.
void waitForElementWaiters(std::size_t count);

// The accessibility library bound to a simulated MacBook in this process, with Vell connected as a process of
// its own. Restores the library's process-wide settings when done.
class LorvickTest : public sim::test::SimulatedMacTest {
protected:
    ~LorvickTest() override;

    // The application element of a process, wrapped afresh.
    UIElement application(sim::Pid pid) const { return *UIElement::forKnownProcessID(pid); }
    // The element of an application's status item, found through its extras menu bar.
    UIElement itemElement(sim::Pid pid, std::size_t index) const;
    // An application with one 30-point status item that has a menu.
    sim::Pid launchWithItem(const std::string& bundleIdentifier, const std::string& autosaveName);

    std::vector<std::string> lorvickMessages() const { return logs.messages("Lorvick"); }

    // Runs `call` on a thread of its own and waits until it has blocked on an application that does not
    // answer; the caller then moves time.
    template <class T>
    std::future<T> blockedCall(std::function<T()> call) {
        const std::size_t sleeping = sleepingThreadCount();
        auto future = std::async(std::launch::async, std::move(call));
        waitForSleepers(sleeping + 1);
        return future;
    }

    Accessibility& accessibility = platform.accessibility();
    Workspace& workspace = platform.workspace();
    PlatformBinding binding{platform};
    vell::test::SystemLogRecorder logs;
};

}  // namespace vell::lorvick::test
