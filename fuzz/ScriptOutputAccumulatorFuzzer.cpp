// A trigger script's output as it arrives: any bytes, in any chunking. Fed in the chunks the input chooses, the
// accumulator must keep the same bytes and find the same expected outputs as when it is fed the stream whole.
//
// Input: a byte n (up to 3 expected outputs), then n times a length byte and that many bytes of expected output,
// then a byte seeding the chunk sizes, then the stream.
#include "Vell/Automation/ScriptOutputAccumulator.h"
#include "fuzz/Support/FuzzInput.h"

#include <algorithm>
#include <set>

using namespace vell;

namespace {

// Takes `count` bytes from the front of `input`, fewer when it runs out.
std::string_view takeFront(std::string_view& input, std::size_t count) {
    const std::string_view taken = input.substr(0, std::min(count, input.size()));
    input.remove_prefix(taken.size());
    return taken;
}

std::size_t takeByte(std::string_view& input) {
    const std::string_view taken = takeFront(input, 1);
    return taken.empty() ? 0 : static_cast<unsigned char>(taken[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::textOf(data, size);
    std::set<std::string> expected;
    for (std::size_t count = takeByte(input) % 4; count > 0; --count) {
        const std::size_t length = takeByte(input) % 16;
        expected.emplace(takeFront(input, length));
    }
    unsigned seed = static_cast<unsigned>(takeByte(input)) | 1u;
    const std::string_view stream = input;

    ScriptOutputAccumulator whole(expected);
    whole.append(stream);
    ScriptOutputAccumulator chunked(expected);
    for (std::string_view rest = stream; !rest.empty();) {
        seed = seed * 1103515245u + 12345u;
        chunked.append(takeFront(rest, 1 + (seed >> 16) % 7));
    }
    fuzz::require(chunked.finalData() == whole.finalData(), "the kept bytes depend on the chunking");
    fuzz::require(chunked.matchedExpectedOutputs() == whole.matchedExpectedOutputs(),
                  "the matched outputs depend on the chunking");
    return 0;
}
