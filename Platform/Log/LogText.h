#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vell {

// The most of a message one log line keeps, in bytes: messages carry text from outside (URLs, names, values), and
// no sender may grow the log by more than this a line. Above the longest output any message quotes by design (a
// tool's error text, 16 KiB).
inline constexpr std::size_t kMaxLogMessageBytes = 65'536;

// A message as a log line may hold it: each control character (C0, DEL and C1) written as an escape ("\n", "\t",
// "\r", else "\x1b" or "\u0085"), so that a message is one line with no byte a terminal acts on; and, when longer
// than kMaxLogMessageBytes, its first part, cut between characters, followed by a note of its whole length, all
// within the bound. A text already made loggable comes back unchanged. Reads at most about the bound of `message`.
std::string loggableText(std::string_view message);

}  // namespace vell
