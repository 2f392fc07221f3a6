/*
 * Restarts the loop whenever it stops, so stop() ends only a slice.
 */
#include "Platform/Concurrency/RunInSlices.h"

namespace vell {

void runInSlices(RunLoop& loop, Duration slice) {
    for (;;) {
        const TimerId end = loop.postAfter(slice, [&loop] { loop.stop(); });
        loop.run();
        // After an earlier stop, this timer would otherwise cut a later slice short.
        loop.cancel(end);
    }
}

}  // namespace vell
