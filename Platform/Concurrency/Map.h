/*
 * Nothing is subscribed upstream until the result is sunk, and each sink then runs the transform
 * for itself.
 */
#pragma once

#include "Platform/Concurrency/Publisher.h"

#include <type_traits>

namespace vell {

// `publisher | map(f)` publishes f(value) for every value.
template <class Transform>
auto map(Transform transform) {
    return [transform = std::move(transform)]<class T>(const Publisher<T>& source) {
        using Output = std::decay_t<std::invoke_result_t<const Transform&, const T&>>;
        // The source is copied in, so the chain can outlive the publisher it was applied to.
        return Publisher<Output>([source, transform](Receiver<Output> downstream) {
            return source.sink(
                [transform, downstream = std::move(downstream)](const T& value) { downstream(transform(value)); });
        });
    };
}

}  // namespace vell
