#pragma once

#include <atomic>
#include <cstdint>

namespace vell::detail {

// The kernel's wait on a word of memory, for threads of this process: the cheapest way to block a thread until
// another one changes the word.

// Blocks while `word` holds `expected`. Returns when woken, at once if the word already differs, and at times for
// no reason: the caller looks at the word again.
void futexWait(const std::atomic<std::uint32_t>& word, std::uint32_t expected);

// Wakes one thread blocked in futexWait on `word`, if any.
void futexWakeOne(const std::atomic<std::uint32_t>& word);

}  // namespace vell::detail
