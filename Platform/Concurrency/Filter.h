#pragma once

#include "Platform/Concurrency/Publisher.h"

namespace vell {

// `publisher | filter(p)` publishes the values for which p(value) is true.
template <class Predicate>
auto filter(Predicate predicate) {
    return [predicate = std::move(predicate)]<class T>(const Publisher<T>& source) {
        return Publisher<T>([source, predicate](Receiver<T> downstream) {
            return source.sink([predicate, downstream = std::move(downstream)](const T& value) {
                if (predicate(value)) downstream(value);
            });
        });
    };
}

}  // namespace vell
