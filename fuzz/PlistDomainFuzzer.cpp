// A domain's file as bytes: whatever reads is valid text throughout, writes again, and reads back to what it wrote;
// read as a domain, what is kept writes and reads back the same, whatever was left out for its depth.
#include "Platform/Defaults/PlistCoding.h"
#include "Platform/Defaults/Tool/DefaultsReadFormat.h"
#include "fuzz/Support/FuzzInput.h"

#include <variant>

using namespace vell;

namespace {

void requireRewritesTheSame(const PlistValue& value) {
    formatForDefaultsRead(value);
    const std::string written = encodeBinaryPlist(value);
    const auto reread = decodePlist(written);
    fuzz::require(reread.has_value(), "a written property list reads back");
    fuzz::require(encodeBinaryPlist(*reread) == written, "a property list read back writes the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::textOf(data, size);
    if (const auto value = decodePlist(bytes)) requireRewritesTheSame(*value);
    const auto domain = decodeDomain(bytes);
    if (const auto* decoded = std::get_if<DecodedDomain>(&domain)) requireRewritesTheSame(decoded->values);
    return 0;
}
