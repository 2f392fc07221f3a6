#pragma once

#include "Platform/Concurrency/Publisher.h"

#include <optional>

namespace vell {

// `publisher | compact()` turns a publisher of optionals into one of the values present, skipping empties.
inline auto compact() {
    return []<class T>(const Publisher<std::optional<T>>& source) {
        return Publisher<T>([source](Receiver<T> downstream) {
            return source.sink([downstream = std::move(downstream)](const std::optional<T>& value) {
                if (value) downstream(*value);
            });
        });
    };
}

}  // namespace vell
