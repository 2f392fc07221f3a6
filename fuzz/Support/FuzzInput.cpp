/*
 * Turns a broken invariant into an abort of the process, and cuts raw text into words.
 */
#include "fuzz/Support/FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace vell::fuzz {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::vector<std::string> wordsOf(std::string_view text, std::size_t most) {
    std::vector<std::string> words;
    while (!text.empty() && words.size() < most) {
        // Two NULs in a row give an empty word, but one at the very end adds none: "a\0b\0" gives
        // a and b.
        const std::size_t end = text.find('\0');
        words.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return words;
}

}  // namespace vell::fuzz
