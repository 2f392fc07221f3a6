#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vell::fuzz {

inline std::span<const std::uint8_t> bytesOf(const std::uint8_t* data, std::size_t size) { return {data, size}; }
inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops the fuzzer with `what` when an invariant does not hold: libFuzzer keeps the input as a crash.
void require(bool holds, const char* what);

// The input cut at NUL bytes into at most `most` words: a command line.
std::vector<std::string> wordsOf(std::string_view text, std::size_t most);

}  // namespace vell::fuzz
