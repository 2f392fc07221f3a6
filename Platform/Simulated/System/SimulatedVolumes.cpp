/*
 * Lists mount points and describes one volume at a time, each by its own link call. Nothing is
 * cached, so a volume listed by the first call may be gone by the second.
 */
#include "Platform/Simulated/System/SimulatedVolumes.h"

#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace {

using nlohmann::json;

template <class Value>
std::optional<Value> volumeValueIn(const json& values, const char* key) {
    const auto found = values.find(key);
    // An absent key and a null both mean the property is not known, which callers can tell from a
    // false.
    if (found == values.end() || found->is_null()) return std::nullopt;
    return found->get<Value>();
}

}  // namespace

std::optional<std::vector<std::string>> SimulatedVolumes::mountPoints() {
    const sim::Reply reply = link_.call(sim::callNames::system::mountedVolumes);
    // An empty array passes and gives an empty list; none is kept for a failed call or an answer
    // that is no array.
    if (!reply.ok() || !reply.result.is_array()) return std::nullopt;
    return reply.result.get<std::vector<std::string>>();
}

std::optional<VolumeResourceValues> SimulatedVolumes::resourceValues(const std::string& mountPoint) {
    const sim::Reply reply = link_.call(sim::callNames::system::volumeResourceValues, {{"mountPoint", mountPoint}});
    if (!reply.ok() || !reply.result.is_object()) return std::nullopt;
    const json& values = reply.result;
    return VolumeResourceValues{
        .name = volumeValueIn<std::string>(values, "name"),
        .uuid = volumeValueIn<std::string>(values, "uuid"),
        .isInternal = volumeValueIn<bool>(values, "internal"),
        .isRemovable = volumeValueIn<bool>(values, "removable"),
        .isEjectable = volumeValueIn<bool>(values, "ejectable"),
        .isLocal = volumeValueIn<bool>(values, "local"),
    };
}

}  // namespace vell
