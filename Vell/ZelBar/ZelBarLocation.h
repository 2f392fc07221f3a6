#pragma once

namespace vell {

// Where the Zel bar opens; stored by its raw value.
enum class ZelBarLocation : int {
    dynamic = 0,
    mousePointer = 1,
    zelIcon = 2,
    leftAligned = 3,
    rightAligned = 4,
};

}  // namespace vell
