/*
 * Builds the path of the test's preferences folder and turns the run loop until a condition holds
 * or a ten-second timer ends the wait.
 */
#include "tests/Platform/Defaults/PreferencesFixture.h"

#include <chrono>

namespace vell::test {

PreferencesFixture::PreferencesFixture() = default;

PreferencesFixture::~PreferencesFixture() = default;

std::filesystem::path PreferencesFixture::preferences() const { return root / "config" / "Vell" / "Preferences"; }

void PreferencesFixture::runLoopUntil(const std::function<bool()>& condition) {
    using namespace std::chrono_literals;
    bool timedOut = false;
    const TimerId watchdog = loop.postAfter(10s, [&] { timedOut = true; });
    while (!condition() && !timedOut) {
        loop.runOnce(true);
    }
    // The timer's callback refers to the local timedOut, so it must not stay in the loop after
    // this returns.
    loop.cancel(watchdog);
    ASSERT_FALSE(timedOut) << "nothing arrived on the run loop";
}

}  // namespace vell::test
