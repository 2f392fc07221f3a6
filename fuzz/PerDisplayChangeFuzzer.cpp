// The user information of a per-display change, as any property list: it reads as one change or as none, and a
// change holds only values the fields can take.
#include "Platform/Defaults/PlistCoding.h"
#include "Vell/Vocabulary/PerDisplayChange.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = decodePlist(fuzz::textOf(data, size));
    const PlistDictionary* userInfo = value ? value->getIf<PlistDictionary>() : nullptr;
    if (!userInfo) return 0;
    const auto change = readPerDisplayChange(*userInfo);
    if (!change) return 0;
    if (const auto* columns = std::get_if<std::int64_t>(&change->operation)) {
        fuzz::require(*columns >= 2 && *columns <= 10, "columns clamped");
    }
    if (const auto* location = std::get_if<ZelBarLocation>(&change->operation)) {
        fuzz::require(zelBarLocation(static_cast<long long>(*location)).has_value(), "a location case");
    }
    return 0;
}
