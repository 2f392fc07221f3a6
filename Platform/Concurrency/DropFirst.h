#pragma once

#include "Platform/Concurrency/Publisher.h"

#include <atomic>
#include <memory>

namespace vell {

// `publisher | dropFirst()` publishes every value but the first each subscription receives: for a source that
// hands a new receiver its current value, only the changes after it.
inline auto dropFirst() {
    return []<class T>(const Publisher<T>& source) {
        return Publisher<T>([source](Receiver<T> downstream) {
            auto hasSeenFirst = std::make_shared<std::atomic<bool>>(false);
            return source.sink([hasSeenFirst, downstream = std::move(downstream)](const T& value) {
                if (hasSeenFirst->exchange(true)) downstream(value);
            });
        });
    };
}

}  // namespace vell
