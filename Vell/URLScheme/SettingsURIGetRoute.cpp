/*
 * Answers a get request. handleGet builds one JSON reply, a value or an error, and delivers it by
 * opening the callback URL with the reply in its query; without a callback it posts a broadcast
 * that carries just an acknowledgement. The result tells the caller whether the request succeeded,
 * and delivery failures are logged where they occur.
 */
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/Foundation/URL.h"
#include "Vell/URLScheme/SettingsURIHandlerLog.h"
#include "Vell/URLScheme/SettingsURIReplies.h"
#include "Vell/URLScheme/SettingsURIRoutes.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vell::SettingsURIHandler {

namespace {

using nlohmann::json;

// Schemes whose URLs would run or read something on this Mac rather than reach the asking application.
bool isDisallowedCallbackScheme(const std::string& scheme) {
    static constexpr std::array<std::string_view, 5> kDisallowed = {"file", "javascript", "data", "about", "blob"};
    return std::ranges::find(kDisallowed, scheme) != kDisallowed.end() || scheme.starts_with("x-apple-");
}

// Sorted keys, no spaces; none for a text JSON cannot hold.
std::optional<std::string> compactJSON(const json& value) {
    // dump throws on a string that is not valid UTF-8; the caller then logs a failed reply instead
    // of the exception leaving the route.
    try {
        return value.dump();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

bool sendCallback(const RouteContext& context, const json& reply, const std::string& callback) {
    const auto url = URL::parse(callback);
    // Both parse failures end the same way; the split gives a text without a scheme its own log
    // message.
    if (!url && URL::isRelativeReference(callback)) {
        diagLog().error("Settings URI Get: Callback URL missing scheme: " + callback);
        return false;
    }
    if (!url) {
        diagLog().error("Settings URI Get: Invalid callback URL format: " + callback);
        return false;
    }
    const std::string scheme = url->scheme();
    if (isDisallowedCallbackScheme(scheme)) {
        diagLog().error("Settings URI Get: Callback URL scheme not allowed: " + scheme);
        return false;
    }
    const auto text = compactJSON(reply);
    if (!text) {
        diagLog().error("Settings URI Get: Failed to encode callback response");
        return false;
    }
    // The callback's own query items are kept and the reply goes last: a query of x=1 becomes x=1
    // followed by data with the JSON text.
    std::vector<URLQueryItem> items = url->queryItems().value_or(std::vector<URLQueryItem>());
    items.push_back({"data", *text});
    if (!context.workspace.openURL(url->settingQueryItems(items).absoluteString())) {
        diagLog().error("Settings URI Get: Failed to open callback via scheme: " + scheme);
        return false;
    }
    diagLog().info("Settings URI Get: Sent callback via scheme: " + scheme);
    return true;
}

bool broadcastResponse(const RouteContext& context, const json& acknowledgement) {
    const auto text = compactJSON(acknowledgement);
    if (!text) {
        diagLog().error("Settings URI Get: Failed to encode broadcast response");
        return false;
    }
    context.distributedNotifications.post(std::string(notificationNames::settingsURIGetResponse), {{"json", *text}});
    diagLog().info("Settings URI Get: Broadcasted response via distributed notification");
    return true;
}

}  // namespace

bool handleGet(const RouteContext& context, const SettingsURIRoute::Get& get) {
    // Chosen once, so that the reply and the acknowledgement carry the same id even when the
    // request gave none.
    const std::string requestId = get.requestId.value_or(UUID::random().string());
    if (!get.callback && !get.broadcast) {
        diagLog().warning("Settings URI Get: No response mechanism provided - provide callback=<url> or broadcast=true");
        return false;
    }
    const json reply = get.key ? makeGetResponse(context, *get.key, get.displayUUID, requestId)
                               : makeErrorResponse(requestId, "No key specified", "Provide key=<name>");
    // A callback takes precedence: with broadcast also set, nothing is broadcast, even if the
    // callback cannot be opened. An error reply that was delivered counts as success here.
    if (get.callback) return sendCallback(context, reply, *get.callback);
    const json acknowledgement = {
        {"requestId", requestId}, {"status", "ack"}, {"message", "Use callback URL to receive full settings data"}};
    // The acknowledgement goes out before the status is looked at, so a failed lookup is still
    // acknowledged but returns false. at throws on an absent key, so a reply must carry a status.
    return broadcastResponse(context, acknowledgement) && reply.at("status") != "error";
}

}  // namespace vell::SettingsURIHandler
