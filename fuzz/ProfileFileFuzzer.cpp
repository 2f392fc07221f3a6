// A profile's file and the manifest, as the profile manager reads them: bytes either read or fail with the
// decoder's own error, never another; what reads is written again without error and reads back the same. The
// Focus filter's strict reading of the manifest finds records only where the manager reads every entry, and the
// same ones.
#include "Vell/Profiles/FocusFilter/VellFocusModeStore.h"
#include "Vell/Profiles/ProfileDecoder.h"
#include "Vell/Profiles/ProfileEncoder.h"

#include <cstdlib>
#include <string_view>

using namespace vell;

namespace {

void readProfileFile(std::string_view text) {
    const ProfileDecoder decoder;
    const ProfileEncoder encoder;
    try {
        const std::string written = encoder.encode(decoder.decode(text));
        if (encoder.encode(decoder.decode(written)) != written) std::abort();
    } catch (const ProfileDecodingError&) {
    }
}

void readManifest(std::string_view text) {
    const ProfileDecoder decoder;
    const ProfileEncoder encoder;
    try {
        const ManifestRead read = decoder.decodeManifest(text);
        const std::vector<ProfileMetadata> strict = VellFocusModeStore::manifestRecordsIn(text);
        if (!strict.empty() && (strict != read.entries || !read.unreadable.empty())) std::abort();
        const ManifestRead again = decoder.decodeManifest(encoder.encodeManifest(read.entries));
        if (again.entries != read.entries || !again.unreadable.empty()) std::abort();
    } catch (const ProfileDecodingError&) {
        if (!VellFocusModeStore::manifestRecordsIn(text).empty()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readProfileFile(text);
    readManifest(text);
    return 0;
}
