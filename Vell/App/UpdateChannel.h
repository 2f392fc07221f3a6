#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class UserDefaults;

// The stream of releases the person takes updates from. The alpha channel carries the rewritten application
// for macOS 27 and later; on an older system a stored alpha reads as beta.
enum class UpdateChannel { stable, beta, alpha };

inline constexpr std::int64_t kAlphaChannelMajorVersion = 27;

// "stable", "beta", "alpha".
std::string_view rawValue(UpdateChannel channel);
// None for any other text.
std::optional<UpdateChannel> updateChannel(std::string_view rawValue);

// What the settings offer on the system: stable and beta, and alpha from major version 27.
std::vector<UpdateChannel> availableUpdateChannels(std::int64_t osMajorVersion);
// The stored channel ("UpdateChannel"), alpha reading as beta below 27; without a stored channel, beta when the
// older "AllowsBetaUpdates" is true, otherwise stable.
UpdateChannel currentUpdateChannel(const UserDefaults& defaults, std::int64_t osMajorVersion);
// Stores the channel under "UpdateChannel" and whether it is beta or alpha under "AllowsBetaUpdates".
void storeUpdateChannel(UserDefaults& defaults, UpdateChannel channel);
// The channels the updater may take releases from besides the default one: none for stable; beta, and alpha too
// from 27; alpha alone for alpha.
std::set<std::string> allowedChannelNames(UpdateChannel channel, std::int64_t osMajorVersion);

}  // namespace vell
