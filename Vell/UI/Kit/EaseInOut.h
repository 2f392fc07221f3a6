#pragma once

namespace vell {

// The ease-in-out curve of the interface's fades: slow at both ends; `progress` from 0 to 1.
constexpr double easedInOut(double progress) { return progress * progress * (3 - 2 * progress); }

}  // namespace vell
