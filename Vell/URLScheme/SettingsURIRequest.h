#pragma once

#include "Vell/Foundation/URL.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vell {

// The six actions a "vell" URL runs at once, like hotkeys; each is named by its URL host.
enum class SettingsURIAction { toggleHidden, toggleAlwaysHidden, search, toggleVellbar, toggleApplicationMenus, openSettings };

// "toggle-hidden", "toggle-always-hidden", "search", "toggle-vellbar", "toggle-application-menus", "open-settings".
std::string_view rawValue(SettingsURIAction action);
// The action whose host is exactly `host`; none for any other text.
std::optional<SettingsURIAction> settingsURIAction(std::string_view host);

// What a "vell" URL asks for, chosen by its host in lower case.
namespace SettingsURIRoute {
struct Set {
    std::string key;
    std::string value;
    std::optional<std::string> displayUUID;
    bool operator==(const Set&) const = default;
};
struct Toggle {
    std::string key;
    std::optional<std::string> displayUUID;
    bool operator==(const Toggle&) const = default;
};
struct Get {
    std::optional<std::string> key;
    std::optional<std::string> displayUUID;
    std::optional<std::string> callback;
    bool broadcast = false;
    std::optional<std::string> requestId;
    bool operator==(const Get&) const = default;
};
struct Action {
    SettingsURIAction action;
    bool operator==(const Action&) const = default;
};
// "set" or "toggle" without a query item it needs.
struct Malformed {
    std::string host;
    bool operator==(const Malformed&) const = default;
};
struct Unrecognized {
    std::string host;
    bool operator==(const Unrecognized&) const = default;
};
struct Authorize {
    bool operator==(const Authorize&) const = default;
};
using Route = std::variant<Set, Toggle, Get, Action, Malformed, Unrecognized, Authorize>;
}  // namespace SettingsURIRoute

// A "vell" URL parsed: its route, and the "bundleId" query item, which travels along but never names the sender.
// Parsing never fails: what it cannot use is malformed or unrecognized.
struct SettingsURIRequest {
    SettingsURIRoute::Route route;
    std::optional<std::string> bundleIdOverride;

    explicit SettingsURIRequest(const URL& url);
    SettingsURIRequest(SettingsURIRoute::Route route, std::optional<std::string> bundleIdOverride)
        : route(std::move(route)), bundleIdOverride(std::move(bundleIdOverride)) {}

    // The value of the first item named exactly `name`; none without items, without such an item, or when the
    // first one has no value.
    static std::optional<std::string> queryValue(std::string_view name,
                                                 const std::optional<std::vector<URLQueryItem>>& items);

    bool operator==(const SettingsURIRequest&) const = default;
};

// How the log names a URL whose sender has not been authorized: by its host and its length alone, as anything
// else in it is whatever any process chose to write ("vell://set (4194330 bytes)").
std::string unauthorizedURLDescription(const URL& url);

}  // namespace vell
