#pragma once

#include <optional>
#include <string>

namespace vell {

// One release the update feed offers.
struct UpdateItem {
    // The build it brings, compared with the running build ("CFBundleVersion").
    std::string version;
    // The version shown to the person; the build when the feed gives none.
    std::string displayVersion;
    // None for the default channel.
    std::optional<std::string> channel;
    // The oldest system version it runs on ("26.0"); none for any.
    std::optional<std::string> minimumSystemVersion;
    std::optional<std::string> releaseNotesLink;

    bool operator==(const UpdateItem&) const = default;
};

}  // namespace vell
