#include "tests/Shared/Lorvick/LorvickFixture.h"

#include "Platform/Accessibility/ThreadSleep.h"
#include "Shared/Lorvick/AXBatchDiagnostics.h"

#include <chrono>
#include <thread>

namespace vell::lorvick::test {

LorvickTest::~LorvickTest() {
    UIElement::setDefaultMessagingTimeout(0);
    AXBatchDiagnostics::setHandler({});
}

UIElement LorvickTest::itemElement(sim::Pid pid, std::size_t index) const {
    const auto extras = application(pid).attribute<UIElement>(Attribute::extrasMenuBar);
    return extras->arrayAttribute<UIElement>(Attribute::children)->at(index);
}

sim::Pid LorvickTest::launchWithItem(const std::string& bundleIdentifier, const std::string& autosaveName) {
    const sim::Pid pid = launch(bundleIdentifier);
    addItem(pid, autosaveName);
    return pid;
}

void waitForSleepers(std::size_t count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sleepingThreadCount() < count) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the call never blocked";
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

AXErrorCode codeThrownBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const AXError& error) {
        return error.code();
    }
    return AXErrorCode::success;
}

}  // namespace vell::lorvick::test
