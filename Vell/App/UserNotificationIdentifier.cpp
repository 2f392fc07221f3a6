/*
 * Maps notification kinds to their identifier text and back by scanning one shared table, so the
 * two directions cannot disagree.
 */
#include "Vell/App/UserNotificationIdentifier.h"

#include <array>
#include <utility>

namespace vell {

namespace {

// A new kind needs an entry here and a larger array size; without the entry its text is empty and
// its identifier is not recognised.
constexpr std::array<std::pair<UserNotificationIdentifier, std::string_view>, 4> kRawValues = {{
    {UserNotificationIdentifier::updateCheck, "UpdateCheck"},
    {UserNotificationIdentifier::triggerFired, "TriggerFired"},
    {UserNotificationIdentifier::hotkeyToggleFeedback, "HotkeyToggleFeedback"},
    {UserNotificationIdentifier::moveFailed, "MoveFailed"},
}};

}  // namespace

std::string_view rawValue(UserNotificationIdentifier identifier) {
    for (const auto& [kind, raw] : kRawValues) {
        if (kind == identifier) return raw;
    }
    return {};
}

std::optional<UserNotificationIdentifier> userNotificationIdentifier(std::string_view rawValue) {
    for (const auto& [kind, raw] : kRawValues) {
        if (raw == rawValue) return kind;
    }
    return std::nullopt;
}

}  // namespace vell
