#pragma once

#include "Vell/Profiles/Profile.h"
#include "Vell/Profiles/ProfileExportBundle.h"
#include "Vell/Profiles/Records/ProfileDecodingError.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// A manifest's entries that read, in file order, and those that did not, each by its index with its error.
struct ManifestRead {
    struct UnreadableEntry {
        std::size_t index;
        std::string error;
        bool operator==(const UnreadableEntry&) const = default;
    };
    std::vector<ProfileMetadata> entries;
    std::vector<UnreadableEntry> unreadable;
};

// Reads every profile file and the manifest; any white space and key order. Throws ProfileDecodingError naming
// the key that failed; nothing partial is ever returned.
class ProfileDecoder {
public:
    // Leniently, key by key in field order: a missing or null key takes its default (a fresh id, the catalogue's
    // "Untitled", the time of reading for both dates, the default snapshots, appearance and global display
    // configuration, confirmation on, scope "activeProfile", the empty layout, no hooks); a present value of the
    // wrong type, a date with fractional seconds or without a zone, text that is no UUID or Base64, or a nested
    // record that does not read fails the whole profile. Unknown keys are ignored.
    Profile decode(std::string_view json) const;
    // Each entry strictly and on its own, so one that does not read costs only itself. Throws for text that is
    // no JSON array.
    ManifestRead decodeManifest(std::string_view json) const;
    // An export bundle, strictly around its profiles: an integer "version" (of any value) and a list of
    // "entries", each with a "profile" read as `decode` reads one, and associations that are text, null or
    // missing. Anything that fails fails the whole bundle.
    ProfileExportBundle decodeExportBundle(std::string_view json) const;

private:
    // The profile in a parsed document.
    static Profile profileOf(const nlohmann::json& object, const std::string& path);
    // Parses a document, refusing nesting deeper than any profile data has.
    static nlohmann::json parse(std::string_view json);
};

}  // namespace vell
