#pragma once

namespace vell {

// The system's thermal state, numbered as Foundation's process information numbers it.
enum class ThermalState { nominal = 0, fair = 1, serious = 2, critical = 3 };

}  // namespace vell
