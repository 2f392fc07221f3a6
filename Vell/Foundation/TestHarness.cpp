/*
 * Holds one process-wide flag, false until set, in a plain variable without locking.
 */
#include "Vell/Foundation/TestHarness.h"

namespace vell {

namespace {

bool underHarness = false;

}  // namespace

bool runsUnderTestHarness() { return underHarness; }
void setRunsUnderTestHarness(bool runsUnderHarness) { underHarness = runsUnderHarness; }

}  // namespace vell
