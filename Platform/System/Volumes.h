#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vell {

// What the file manager reads of one mounted volume's resource values; each absent when the volume does not
// say.
struct VolumeResourceValues {
    std::optional<std::string> name;        // NSURLVolumeNameKey
    std::optional<std::string> uuid;        // NSURLVolumeUUIDStringKey
    std::optional<bool> isInternal;         // NSURLVolumeIsInternalKey
    std::optional<bool> isRemovable;        // NSURLVolumeIsRemovableKey
    std::optional<bool> isEjectable;        // NSURLVolumeIsEjectableKey
    std::optional<bool> isLocal;            // NSURLVolumeIsLocalKey

    bool operator==(const VolumeResourceValues&) const = default;
};

// The mounted volumes, as the file manager lists them. Blocking: ask off the main thread.
class Volumes {
public:
    virtual ~Volumes() = default;

    // The mount points of the volumes that are not hidden, in the system's order
    // (mountedVolumeURLsIncludingResourceValuesForKeys:options: with NSVolumeEnumerationSkipHiddenVolumes); none
    // when the system gives no list.
    virtual std::optional<std::vector<std::string>> mountPoints() = 0;
    // The resource values of the volume mounted there (resourceValuesForKeys:error:); none when they cannot be
    // read.
    virtual std::optional<VolumeResourceValues> resourceValues(const std::string& mountPoint) = 0;
};

}  // namespace vell
