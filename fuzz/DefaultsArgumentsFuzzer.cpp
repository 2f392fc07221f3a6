// The `defaults` tool's command line, words cut at NUL bytes, against a domain that holds one of each kind.
#include "Platform/Defaults/Tool/DefaultsTool.h"
#include "Platform/Defaults/PlistCoding.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"

#include <fstream>
#include <sstream>

using namespace vell;

namespace {

constexpr std::size_t kMostWords = 12;

// The domain every input starts from, written straight to its file.
void storeSample() {
    using namespace std::chrono;
    static const std::string sample = encodeBinaryPlist(PlistDictionary{
        {"Text", "t\xc3\xa9xt"},
        {"Number", 42},
        {"List", PlistArray{1.5, true, PlistData{0, 1}}},
        {"Nested", PlistDictionary{{"When", PlistDate(sys_days{year{2024} / 5 / 1})}}},
    });
    std::filesystem::create_directories(fuzz::fuzzPreferences());
    std::ofstream(fuzz::fuzzPreferences() / "com.example.fuzz.plist", std::ios::binary) << sample;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearPreferences();
    storeSample();
    const std::vector<std::string> arguments = fuzz::wordsOf(fuzz::textOf(data, size), kMostWords);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runDefaultsTool(arguments, out, err);
    fuzz::require(status == 0 || status == 1, "the tool exits with 0 or 1");
    fuzz::require(status == 0 || !err.str().empty(), "a failure says why");
    return 0;
}
