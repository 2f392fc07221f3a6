#pragma once

#include <optional>
#include <string_view>

namespace vell {

// The kinds of the application's user notifications. Each kind's raw value is the request identifier of every
// notification of that kind, so that a new one replaces the one still shown.
enum class UserNotificationIdentifier { updateCheck, triggerFired, hotkeyToggleFeedback, moveFailed };

// "UpdateCheck", "TriggerFired", "HotkeyToggleFeedback", "MoveFailed".
std::string_view rawValue(UserNotificationIdentifier identifier);
// None for any other text.
std::optional<UserNotificationIdentifier> userNotificationIdentifier(std::string_view rawValue);

}  // namespace vell
