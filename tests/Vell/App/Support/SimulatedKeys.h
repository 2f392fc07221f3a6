#pragma once

namespace vell::test {

// The virtual key codes a person's keys send, as `vell-sim key` takes them.
inline constexpr char kReturn[] = "36";
inline constexpr char kTab[] = "48";
inline constexpr char kSpace[] = "49";
inline constexpr char kEscape[] = "53";
inline constexpr char kDown[] = "125";
inline constexpr char kW[] = "13";

}  // namespace vell::test
