#pragma once

namespace vell {

// How the Zel bar arranges its items; stored by its raw value.
enum class ZelBarLayout : int {
    horizontal = 0,
    vertical = 1,
    grid = 2,
};

}  // namespace vell
