#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>

namespace vell {

// A JSON integer as T when T holds it exactly; none for any other value (a real, text, an integer out of
// range). Works with any nlohmann JSON type.
template <std::integral T, class Json>
std::optional<T> exactInteger(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.template get<std::uint64_t>();
        if (!std::in_range<T>(number)) return std::nullopt;
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.template get<std::int64_t>();
        if (!std::in_range<T>(number)) return std::nullopt;
        return static_cast<T>(number);
    }
    return std::nullopt;
}

}  // namespace vell
