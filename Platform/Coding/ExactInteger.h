#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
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

// As exactInteger, for input that must hold one: throws std::invalid_argument for any other value, where the JSON
// library's own conversion would wrap it or, from a real out of range, have undefined behaviour.
template <std::integral T, class Json>
T requireExactInteger(const Json& value) {
    if (const auto number = exactInteger<T>(value)) return *number;
    throw std::invalid_argument("expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) +
                                " to " + std::to_string(std::numeric_limits<T>::max()));
}

}  // namespace vell
