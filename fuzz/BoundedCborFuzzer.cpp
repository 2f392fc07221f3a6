// CBOR from outside the process: what the bounded reader makes of any bytes is what the JSON library's own reader
// makes of them, whenever the bounded reader takes them at all.
#include "Platform/Coding/BoundedCbor.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzz::bytesOf(data, size);
    const auto decoded = decodeBoundedCbor(bytes);
    if (!decoded) return 0;
    const auto library = nlohmann::json::from_cbor(bytes.begin(), bytes.end(), /*strict=*/true, /*allow_exceptions=*/false);
    // Written out, NaN reads as null on both sides.
    fuzz::require(decoded->dump() == library.dump(), "the bounded reader reads as the library does");
    return 0;
}
