// A bundle of exported profiles, as an import reads it from a file of anywhere: bytes either read or fail with the
// decoder's own error, never another; what reads is written again without error and reads back the same.
#include "Vell/Profiles/ProfileDecoder.h"
#include "Vell/Profiles/ProfileEncoder.h"

#include <cstdlib>
#include <string_view>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ProfileDecoder decoder;
    const ProfileEncoder encoder;
    try {
        const std::string written = encoder.encodeExportBundle(decoder.decodeExportBundle(text));
        if (encoder.encodeExportBundle(decoder.decodeExportBundle(written)) != written) std::abort();
    } catch (const ProfileDecodingError&) {
    }
    return 0;
}
