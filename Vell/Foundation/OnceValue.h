#pragma once

#include <mutex>
#include <optional>

namespace vell {

// A value made on first use, exactly once however many threads ask, and kept.
template <class T>
class OnceValue {
public:
    template <class Make>
    const T& get(Make&& make) const {
        std::call_once(once_, [&] { value_.emplace(make()); });
        return *value_;
    }

private:
    mutable std::once_flag once_;
    mutable std::optional<T> value_;
};

}  // namespace vell
