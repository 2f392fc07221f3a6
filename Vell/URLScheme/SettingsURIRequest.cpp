/*
 * Parses a "vell" URL into a route and an optional bundle id, without acting on either. The
 * constructor reads the query items once, picks the route by the lower-cased host, and leaves keys
 * and values as text for the handlers to check. One table ties the actions to their hosts and
 * serves the lookups in both directions.
 */
#include "Vell/URLScheme/SettingsURIRequest.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vell {

namespace {

// Hosts must be written in lower case here: the constructor lowers the URL's host before the exact
// comparison, so an entry with a capital would never match a URL.
constexpr std::array<std::pair<SettingsURIAction, std::string_view>, 6> kActionHosts = {{
    {SettingsURIAction::toggleHidden, "toggle-hidden"},
    {SettingsURIAction::toggleAlwaysHidden, "toggle-always-hidden"},
    {SettingsURIAction::search, "search"},
    {SettingsURIAction::toggleVellbar, "toggle-vellbar"},
    {SettingsURIAction::toggleApplicationMenus, "toggle-application-menus"},
    {SettingsURIAction::openSettings, "open-settings"},
}};

std::string lowercased(std::string text) {
    // The unsigned parameter matters, as std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

SettingsURIRoute::Route route(const std::string& host, const std::optional<std::vector<URLQueryItem>>& items) {
    namespace route = SettingsURIRoute;
    const auto value = [&items](std::string_view name) { return SettingsURIRequest::queryValue(name, items); };
    const auto display = value("display");
    if (host == "set") {
        auto key = value("key");
        auto newValue = value("value");
        // Only absence is malformed; an empty key or value passes and is left to the handler.
        if (!key || !newValue) return route::Malformed{host};
        return route::Set{std::move(*key), std::move(*newValue), display};
    }
    if (host == "toggle") {
        auto key = value("key");
        if (!key) return route::Malformed{host};
        return route::Toggle{std::move(*key), display};
    }
    // A get without a key is still a Get. Broadcast needs exactly "true", so "1" or "TRUE" leaves
    // it off.
    if (host == "get") return route::Get{value("key"), display, value("callback"), value("broadcast") == "true", value("requestId")};
    if (host == "authorize") return route::Authorize{};
    if (const auto action = settingsURIAction(host)) return route::Action{*action};
    return route::Unrecognized{host};
}

}  // namespace

std::string_view rawValue(SettingsURIAction action) {
    for (const auto& [candidate, host] : kActionHosts) {
        if (candidate == action) return host;
    }
    return {};
}

std::optional<SettingsURIAction> settingsURIAction(std::string_view host) {
    for (const auto& [action, candidate] : kActionHosts) {
        if (candidate == host) return action;
    }
    return std::nullopt;
}

SettingsURIRequest::SettingsURIRequest(const URL& url) {
    const auto items = url.queryItems();
    // The qualification is needed because the member `route` hides the function of that name
    // inside the constructor.
    route = vell::route(lowercased(url.host().value_or("")), items);
    bundleIdOverride = queryValue("bundleId", items);
    // An empty "bundleId" is made equal to a missing one, so later code has one case to test.
    if (bundleIdOverride && bundleIdOverride->empty()) bundleIdOverride.reset();
}

std::optional<std::string> SettingsURIRequest::queryValue(std::string_view name,
                                                          const std::optional<std::vector<URLQueryItem>>& items) {
    if (!items) return std::nullopt;
    const auto found = std::find_if(items->begin(), items->end(), [name](const URLQueryItem& item) { return item.name == name; });
    return found == items->end() ? std::nullopt : found->value;
}

std::string unauthorizedURLDescription(const URL& url) {
    return "vell://" + lowercased(url.host().value_or("")) + " (" + std::to_string(url.absoluteString().size()) +
           " bytes)";
}

}  // namespace vell
