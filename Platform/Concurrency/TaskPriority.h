#pragma once

namespace vell {

// Higher values run first on the worker pool.
enum class TaskPriority { background = 0, utility = 1, medium = 2, userInitiated = 3, high = 4 };

inline constexpr int kTaskPriorityCount = 5;

}  // namespace vell
