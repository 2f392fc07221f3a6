#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Publisher.h"

namespace vell {

// `publisher | receiveOn(executor)` delivers every value in a job on `executor`, in order on a serial
// executor such as a run loop; `receiveOn(mainExecutor())` lands values on the main actor. A subscription
// cancelled on that executor gets none of the values still queued there. The executor must outlive the
// subscription.
inline auto receiveOn(Executor& executor) {
    return [&executor]<class T>(const Publisher<T>& source) {
        return Publisher<T>([source, &executor](Receiver<T> downstream) {
            return source.sink([&executor, downstream = std::move(downstream)](const T& value) {
                executor.post([downstream, value] { downstream(value); });
            });
        });
    };
}

}  // namespace vell
