// A profile's file, as the profile manager reads it: bytes either read as a profile or fail with the decoder's
// own error, never another.
#include "Vell/Profiles/ProfileDecoder.h"

#include <string_view>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        ProfileDecoder().decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const ProfileDecodingError&) {
    }
    return 0;
}
