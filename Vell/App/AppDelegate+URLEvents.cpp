#include "Vell/App/AppDelegate.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/URLScheme/SettingsURIAuthorization.h"
#include "Vell/URLScheme/SettingsURIRoutes.h"

#include <algorithm>
#include <cstring>

namespace vell {

namespace {

constexpr FourCharCode kIntegerTypes[] = {descriptorTypes::kSInt16, descriptorTypes::kSInt32, descriptorTypes::kSInt64,
                                          descriptorTypes::kUInt16, descriptorTypes::kUInt32, descriptorTypes::kUInt64};

// An integer type's first four bytes (all of them when it has fewer) in the machine's order; any other type
// coerced, none when it cannot be.
std::int32_t senderProcessIdentifier(const AppleEventDescriptor& descriptor) {
    if (std::find(std::begin(kIntegerTypes), std::end(kIntegerTypes), descriptor.type) != std::end(kIntegerTypes)) {
        std::int32_t pid = 0;
        std::memcpy(&pid, descriptor.data.data(), std::min(descriptor.data.size(), sizeof(pid)));
        return pid;
    }
    return descriptor.coercedInt32().value_or(0);
}

}  // namespace

void AppDelegate::registerURLEventHandler() {
    urlEvents_ = workspace_.appleEvents().sink([this](const AppleEvent& event) {
        if (event.eventClass == appleEvents::kInternetEventClass && event.eventID == appleEvents::kGetURL) {
            handleURLAppleEvent(event);
        }
    });
}

void AppDelegate::handleURLAppleEvent(const AppleEvent& event) {
    const AppleEventDescriptor* directObject = event.parameter(appleEvents::kDirectObject);
    const auto text = directObject ? directObject->stringValue() : std::nullopt;
    if (!text) return;
    const auto url = URL::parse(*text);
    if (!url || url->scheme() != "vell") return;
    handleSettingsURL(*url, senderOf(event));
}

std::optional<SettingsURISender> AppDelegate::senderOf(const AppleEvent& event) {
    requireMainActor();
    const AppleEventDescriptor* attribute = event.attribute(appleEvents::kSenderPID);
    if (!attribute) return std::nullopt;
    const ProcessID pid = senderProcessIdentifier(*attribute);
    if (pid <= 0) return std::nullopt;
    const auto application = workspace_.runningApplication(pid);
    if (!application || !application->bundleIdentifier) return std::nullopt;
    return SettingsURISender{*application->bundleIdentifier, pid};
}

void AppDelegate::handleSettingsURL(const URL& url, const std::optional<SettingsURISender>& sender) {
    requireMainActor();
    namespace route = SettingsURIRoute;
    const SettingsURIRequest request(url);
    if (const auto* action = std::get_if<route::Action>(&request.route)) {
        if (senderPasses(url, sender)) performSettingsURIAction(action->action);
    } else if (const auto* malformed = std::get_if<route::Malformed>(&request.route)) {
        diagLog_.warning("Settings URI " + malformed->host + ": missing required parameters in " + url.absoluteString());
    } else if (std::holds_alternative<route::Unrecognized>(request.route)) {
        diagLog_.warning("Received unrecognized vell:// URL: " + url.absoluteString());
    } else {
        handleSettingsURIRequest(url, request, sender);
    }
}

// Whitelisted with the signing it had when allowed, or allowed by the person now.
bool AppDelegate::senderPasses(const URL& url, const std::optional<SettingsURISender>& sender) {
    if (!sender) {
        diagLog_.debug("Settings URI: Cannot determine sender bundle ID, ignoring: " + url.absoluteString());
        return false;
    }
    return SettingsURIHandler::isAuthorized(*sender, workspace_, defaults_) ||
           SettingsURIHandler::requestAuthorization(*sender, workspace_, notifications_, defaults_);
}

void AppDelegate::handleSettingsURIRequest(const URL& url, const SettingsURIRequest& request,
                                           const std::optional<SettingsURISender>& sender) {
    namespace route = SettingsURIRoute;
    if (!Defaults::isOn(Defaults::Key::settingsURIEnabled, defaults_)) {
        diagLog_.debug("Settings URI is disabled, ignoring: " + url.absoluteString());
        return;
    }
    const auto* get = std::get_if<route::Get>(&request.route);
    if (get && get->key == "version") {
        handleSettingsURIGet(*get, sender);
        return;
    }
    if (!sender) {
        diagLog_.debug("Settings URI: Cannot determine sender bundle ID, ignoring: " + url.absoluteString());
        return;
    }
    if (std::holds_alternative<route::Authorize>(request.route)) {
        if (!SettingsURIHandler::isAuthorized(*sender, workspace_, defaults_)) {
            SettingsURIHandler::requestAuthorization(*sender, workspace_, notifications_, defaults_);
        }
        return;
    }
    if (!senderPasses(url, sender)) return;
    if (get) {
        handleSettingsURIGet(*get, sender);
    } else if (const auto* toggle = std::get_if<route::Toggle>(&request.route)) {
        if (!SettingsURIHandler::handleToggle(settingsRoutes(), toggle->key, sender->bundleIdentifier, toggle->displayUUID)) {
            diagLog_.warning("Settings URI toggle: failed to toggle " + toggle->key);
        }
    } else if (const auto* set = std::get_if<route::Set>(&request.route)) {
        if (!SettingsURIHandler::handleSet(settingsRoutes(), set->key, set->value, sender->bundleIdentifier, set->displayUUID)) {
            diagLog_.warning("Settings URI set: failed to set " + set->key + " = " + set->value);
        }
    }
}

// A callback is opened only in a scheme the sending application registers itself, so that a request cannot make
// Vell open an arbitrary URL of another application; a version get, which needs no sender, then has none.
void AppDelegate::handleSettingsURIGet(const SettingsURIRoute::Get& get, const std::optional<SettingsURISender>& sender) {
    SettingsURIRoute::Get answered = get;
    if (const auto callback = get.callback ? URL::parse(*get.callback) : std::nullopt; get.callback) {
        const auto schemes = sender ? workspace_.registeredURLSchemes(sender->processIdentifier) : std::vector<std::string>();
        const std::string scheme = callback ? callback->scheme() : std::string();
        if (!callback || std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) {
            diagLog_.warning("Settings URI get: not opening callback " + *get.callback + ": its scheme is not one " +
                             (sender ? sender->bundleIdentifier : std::string("the unknown sender")) + " registers");
            answered.callback.reset();
        }
    }
    if (!SettingsURIHandler::handleGet(settingsRoutes(), answered)) {
        diagLog_.warning("Settings URI get: failed to get " + get.key.value_or("unknown"));
    }
}

SettingsURIHandler::RouteContext AppDelegate::settingsRoutes() {
    return {defaults_, notifications_, screens_, bridging_, workspace_, distributedNotifications_};
}

}  // namespace vell
