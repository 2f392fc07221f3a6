/*
 * Converts the update channel between its enum value, its stored text and the names of the
 * channels whose releases are allowed. Storing writes two settings keys, and reading prefers the
 * channel's text and falls back to the older flag. The functions keep no state of their own: the
 * settings and the system's major version are passed in.
 */
#include "Vell/App/UpdateChannel.h"

#include "Platform/Defaults/UserDefaults.h"

namespace vell {

namespace {

constexpr char kUpdateChannelKey[] = "UpdateChannel";
constexpr char kAllowsBetaUpdatesKey[] = "AllowsBetaUpdates";

}  // namespace

std::string_view rawValue(UpdateChannel channel) {
    switch (channel) {
    case UpdateChannel::stable:
        return "stable";
    case UpdateChannel::beta:
        return "beta";
    case UpdateChannel::alpha:
        return "alpha";
    }
    // Reached only by a value outside the enumerators, which is then treated as stable.
    return "stable";
}

std::optional<UpdateChannel> updateChannel(std::string_view rawValue) {
    for (const UpdateChannel channel : {UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::alpha}) {
        // Qualified because the parameter of the same name hides the function.
        if (vell::rawValue(channel) == rawValue) return channel;
    }
    return std::nullopt;
}

std::vector<UpdateChannel> availableUpdateChannels(std::int64_t osMajorVersion) {
    if (osMajorVersion >= kAlphaChannelMajorVersion) return {UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::alpha};
    return {UpdateChannel::stable, UpdateChannel::beta};
}

UpdateChannel currentUpdateChannel(const UserDefaults& defaults, std::int64_t osMajorVersion) {
    const auto stored = defaults.stringValue(kUpdateChannelKey);
    // A missing key and unknown text both give nullopt here, so stored text such as "nightly"
    // falls through to the older flag.
    if (const auto channel = stored ? updateChannel(*stored) : std::nullopt) {
        // Only the answer changes, not the stored text: a stored alpha reads as beta on 26 and as
        // alpha again on 27.
        if (*channel == UpdateChannel::alpha && osMajorVersion < kAlphaChannelMajorVersion) return UpdateChannel::beta;
        return *channel;
    }
    return defaults.boolValue(kAllowsBetaUpdatesKey).value_or(false) ? UpdateChannel::beta : UpdateChannel::stable;
}

void storeUpdateChannel(UserDefaults& defaults, UpdateChannel channel) {
    defaults.set(kUpdateChannelKey, PlistValue(std::string(rawValue(channel))));
    // Written together with the channel so that the fallback flag never contradicts it: stable
    // stores false, beta and alpha store true.
    defaults.set(kAllowsBetaUpdatesKey, PlistValue(channel != UpdateChannel::stable));
}

std::set<std::string> allowedChannelNames(UpdateChannel channel, std::int64_t osMajorVersion) {
    switch (channel) {
    case UpdateChannel::stable:
        return {};
    case UpdateChannel::beta:
        if (osMajorVersion >= kAlphaChannelMajorVersion) return {"beta", "alpha"};
        return {"beta"};
    case UpdateChannel::alpha:
        return {"alpha"};
    }
    return {};
}

}  // namespace vell
