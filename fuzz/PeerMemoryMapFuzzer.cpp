// A peer's memory map (/proc/<pid>/maps) as the services read it for the code the peer loaded: any text gives a
// file from outside or none, without failing; what it names stands in the text; and a map with a file run from
// outside put first names that file, one with only a system library put first answers as the text alone does.
#include "Platform/Security/LoadedCode.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

namespace {

constexpr char kBundle[] = "/Applications/Vell.app";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::textOf(data, size));
    const std::optional<std::string> outside = codeFromOutside(text, kBundle);
    if (outside) fuzz::require(text.find(*outside) != std::string::npos, "the file named stands in the map");
    const std::string foreign = "7f0000000000-7f0000001000 r-xp 00000000 08:01 7 /home/someone/probe.so\n";
    fuzz::require(codeFromOutside(foreign + text, kBundle) == "/home/someone/probe.so", "the first file run counts");
    const std::string system = "7f0000000000-7f0000001000 r-xp 00000000 08:01 7 /usr/lib/libc.so.6\n";
    fuzz::require(codeFromOutside(system + text, kBundle) == outside, "a system library changes nothing");
    return 0;
}
