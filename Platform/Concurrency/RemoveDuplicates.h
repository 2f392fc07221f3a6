#pragma once

#include "Platform/Concurrency/Publisher.h"

#include <concepts>
#include <memory>
#include <mutex>
#include <optional>

namespace vell {

namespace detail {

// The last value let through, per subscription.
template <class T>
class LastValue {
public:
    // Records `value` and answers true when it differs from the one recorded before.
    bool replaceIfDifferent(const T& value) {
        std::lock_guard lock(mutex_);
        if (last_ && *last_ == value) return false;
        last_ = value;
        return true;
    }

private:
    std::mutex mutex_;
    std::optional<T> last_;
};

}  // namespace detail

// `publisher | removeDuplicates()` skips a value equal (==) to the one published just before it.
inline auto removeDuplicates() {
    return []<std::equality_comparable T>(const Publisher<T>& source) {
        return Publisher<T>([source](Receiver<T> downstream) {
            auto last = std::make_shared<detail::LastValue<T>>();
            return source.sink([last, downstream = std::move(downstream)](const T& value) {
                if (last->replaceIfDifferent(value)) downstream(value);
            });
        });
    };
}

}  // namespace vell
