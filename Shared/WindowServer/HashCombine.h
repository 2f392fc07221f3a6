#pragma once

#include <cstddef>
#include <functional>

namespace vell {

// Folds `value`'s hash into `seed`, so records hash all their fields in order.
template <class T>
void hashCombine(std::size_t& seed, const T& value) {
    seed ^= std::hash<T>{}(value) + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

}  // namespace vell
