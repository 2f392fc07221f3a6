#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/RunLoop.h"

namespace vell {

// Publishes the continuous clock's time every `interval` from the moment of subscribing, in jobs on
// `executor`. Ticks fall on whole intervals from that moment, so lateness never accumulates; ticks the
// executor was too busy to run are skipped, not bunched up. The executor must outlive the subscription.
Publisher<ContinuousInstant> timerPublisher(Duration interval, Executor& executor);

// The same on a run loop in one of its modes: in the default mode, ticks that come due while a menu tracks wait
// for the tracking to end. The loop must outlive the subscription.
Publisher<ContinuousInstant> timerPublisher(Duration interval, RunLoop& loop, RunLoopMode mode);

}  // namespace vell
