// Vell's own command line: the option is found exactly as written, in any position, and nothing else matches.
#include "Vell/App/LayoutReset.h"
#include "fuzz/Support/FuzzInput.h"

#include <algorithm>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> words = fuzz::wordsOf(fuzz::textOf(data, size), 64);
    std::vector<const char*> arguments;
    for (const std::string& word : words) arguments.push_back(word.c_str());
    const bool asks = asksForLayoutReset(arguments);
    const bool written = std::ranges::find(words, std::string("--reset-layout")) != words.end();
    fuzz::require(asks == written, "the option is found exactly where it is written");
    return 0;
}
