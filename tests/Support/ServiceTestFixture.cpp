#include "tests/Support/ServiceTestFixture.h"

#include "tests/Support/RunLoopWait.h"

namespace vell::test {

ServiceTestFixture::~ServiceTestFixture() {
    // Lets the plumbing finish with the sessions the test has dropped before the next test's clock starts.
    time.runUntilIdle();
}

bool ServiceTestFixture::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    return runUntil(loop, done, bound);
}

}  // namespace vell::test
