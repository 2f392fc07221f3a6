#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Publisher.h"

namespace vell {

// Publishes the continuous clock's time every `interval` from the moment of subscribing, in jobs on
// `executor`. Ticks fall on whole intervals from that moment, so lateness never accumulates; ticks the
// executor was too busy to run are skipped, not bunched up. The executor must outlive the subscription.
Publisher<ContinuousInstant> timerPublisher(Duration interval, Executor& executor);

}  // namespace vell
