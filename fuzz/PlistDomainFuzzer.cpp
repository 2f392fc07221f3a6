// A domain's file as bytes: whatever reads is valid text throughout, writes again, and reads back to what it wrote.
#include "Platform/Defaults/PlistCoding.h"
#include "Platform/Defaults/Tool/DefaultsReadFormat.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = decodePlist(fuzz::textOf(data, size));
    if (!value) return 0;
    formatForDefaultsRead(*value);
    const std::string written = encodeBinaryPlist(*value);
    const auto reread = decodePlist(written);
    fuzz::require(reread.has_value(), "a written property list reads back");
    fuzz::require(encodeBinaryPlist(*reread) == written, "a property list read back writes the same bytes");
    return 0;
}
