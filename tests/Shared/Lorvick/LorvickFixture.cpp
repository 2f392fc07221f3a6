/*
 * Implements the waiting, lookup and clean-up shared by the accessibility tests. The waits poll in
 * real time, since virtual time moves only when a test advances it.
 */
#include "tests/Shared/Lorvick/LorvickFixture.h"

#include "Platform/Accessibility/ThreadSleep.h"
#include "Shared/Lorvick/AXBatchDiagnostics.h"
#include "Shared/Lorvick/ElementStorage.h"

#include <chrono>
#include <thread>

namespace vell::lorvick::test {

LorvickTest::~LorvickTest() {
    // Both settings are static, so a value left behind would reach the next test in this process.
    UIElement::setDefaultMessagingTimeout(0);
    AXBatchDiagnostics::setHandler({});
}

UIElement LorvickTest::itemElement(sim::Pid pid, std::size_t index) const {
    const auto extras = application(pid).attribute<UIElement>(Attribute::extrasMenuBar);
    // Neither optional is checked, so the application must already have an item; an index past the
    // end throws from at().
    return extras->arrayAttribute<UIElement>(Attribute::children)->at(index);
}

sim::Pid LorvickTest::launchWithItem(const std::string& bundleIdentifier, const std::string& autosaveName) {
    const sim::Pid pid = launch(bundleIdentifier);
    addItem(pid, autosaveName);
    return pid;
}

namespace {

// Polls `current` until it reaches `count`, for at most ten seconds.
void waitForCount(std::size_t (*current)(), std::size_t count, const char* failure) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (current() < count) {
        // A fatal assertion leaves just this helper, so the calling test goes on with the failure
        // recorded.
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << failure;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

}  // namespace

void waitForSleepers(std::size_t count) { waitForCount(sleepingThreadCount, count, "the call never blocked"); }

void waitForElementWaiters(std::size_t count) {
    waitForCount(detail::threadsWaitingForElements, count, "no call waited for the element");
}

AXErrorCode codeThrownBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const AXError& error) {
        // Other exception types pass through to the caller.
        return error.code();
    }
    return AXErrorCode::success;
}

}  // namespace vell::lorvick::test
