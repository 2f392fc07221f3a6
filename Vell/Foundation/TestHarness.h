#pragma once

namespace vell {

// Whether the process runs under the test harness, which sets it before the application launches: such a
// process must not end the instances it finds of itself. Off in the application. Main thread only.
bool runsUnderTestHarness();
void setRunsUnderTestHarness(bool runsUnderHarness);

}  // namespace vell
