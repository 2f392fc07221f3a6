/*
 * Sorts an incoming URL by its parsed route and decides what has to hold before it acts. Actions
 * go straight to the sender check; set, toggle and get need the enable switch first and then the
 * sender check, which a version get skips. whenSenderPasses runs the rest now or hands it to the
 * consent for later, so the closures carry copies of what they need. Malformed and unrecognized
 * URLs are just logged.
 */
#include "Vell/URLScheme/SettingsURIEntry.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/URLScheme/SettingsURIAuthorization.h"
#include "Vell/URLScheme/SettingsURIRoutes.h"

#include <algorithm>

namespace vell {

void SettingsURIEntry::handle(const URL& url, const std::optional<SettingsURISender>& sender) {
    requireMainActor();
    namespace route = SettingsURIRoute;
    const SettingsURIRequest request(url);
    if (const auto* action = std::get_if<route::Action>(&request.route)) {
        // The closure may wait behind a prompt and holds this entry by pointer, so the consent's
        // requests have to be withdrawn before the entry goes.
        whenSenderPasses(url, sender, [this, action = action->action] { dependencies_.performAction(action); });
    } else if (const auto* malformed = std::get_if<route::Malformed>(&request.route)) {
        dependencies_.log.warning("Settings URI " + malformed->host + ": missing required parameters in " +
                                  unauthorizedURLDescription(url));
    } else if (std::holds_alternative<route::Unrecognized>(request.route)) {
        dependencies_.log.warning("Received unrecognized vell:// URL: " + unauthorizedURLDescription(url));
    } else {
        handleSettingsRoute(url, request, sender);
    }
}

// Whitelisted with the signing it had when allowed, or allowed by the person, asked once for the sender.
void SettingsURIEntry::whenSenderPasses(const URL& url, const std::optional<SettingsURISender>& sender,
                                        std::function<void()> proceed) {
    // Without a sender there is nobody to ask the person about, so the request ends here, ahead of
    // the dereferences below.
    if (!sender) {
        dependencies_.log.debug("Settings URI: Cannot determine sender bundle ID, ignoring: " +
                                unauthorizedURLDescription(url));
        return;
    }
    if (SettingsURIHandler::isAuthorized(*sender, dependencies_.routes.workspace, dependencies_.routes.defaults)) {
        proceed();
        return;
    }
    dependencies_.consent.request(*sender, dependencies_.prompt, std::move(proceed));
}

void SettingsURIEntry::handleSettingsRoute(const URL& url, const SettingsURIRequest& request,
                                           const std::optional<SettingsURISender>& sender) {
    // Checked ahead of the version get too, so with the switch off that is not answered either.
    if (!Defaults::isOn(Defaults::Key::settingsURIEnabled, dependencies_.routes.defaults)) {
        dependencies_.log.debug("Settings URI is disabled, ignoring: " + unauthorizedURLDescription(url));
        return;
    }
    // The key is optional; a get without one compares unequal and takes the sender check.
    if (const auto* get = std::get_if<SettingsURIRoute::Get>(&request.route); get && get->key == "version") {
        handleGet(*get, sender, false);
        return;
    }
    // The route and the sender are copied because both parameters may be gone by the time the
    // person answers. The sender can be dereferenced in the closure since whenSenderPasses never
    // runs it without one.
    whenSenderPasses(url, sender, [this, route = request.route, sender] { runRoute(route, *sender); });
}

// The route of a request whose sender passed; authorize has nothing left to do.
void SettingsURIEntry::runRoute(const SettingsURIRoute::Route& request, const SettingsURISender& sender) {
    namespace route = SettingsURIRoute;
    const SettingsURIHandler::RouteContext& routes = dependencies_.routes;
    if (const auto* get = std::get_if<route::Get>(&request)) {
        handleGet(*get, sender, true);
    } else if (const auto* toggle = std::get_if<route::Toggle>(&request)) {
        if (!SettingsURIHandler::handleToggle(routes, toggle->key, sender.bundleIdentifier, toggle->displayUUID)) {
            dependencies_.log.warning("Settings URI toggle: failed to toggle " + toggle->key);
        }
    } else if (const auto* set = std::get_if<route::Set>(&request)) {
        if (!SettingsURIHandler::handleSet(routes, set->key, set->value, sender.bundleIdentifier, set->displayUUID)) {
            dependencies_.log.warning("Settings URI set: failed to set " + set->key + " = " + set->value);
        }
    }
}

// A callback is opened only in a scheme the sending application registers itself, so that a request cannot make
// Vell open an arbitrary URL of another application; a version get, which needs no sender, then has none. The
// callback a sender gave is logged in full only once the sender is authorized.
void SettingsURIEntry::handleGet(const SettingsURIRoute::Get& get, const std::optional<SettingsURISender>& sender,
                                 bool authorized) {
    // A working copy: a refused callback is removed from it, while get keeps the request as it
    // came.
    SettingsURIRoute::Get answered = get;
    if (const auto callback = get.callback ? URL::parse(*get.callback) : std::nullopt; get.callback) {
        const auto schemes = sender ? dependencies_.routes.workspace.registeredURLSchemes(sender->processIdentifier)
                                    : std::vector<std::string>();
        const std::string scheme = callback ? callback->scheme() : std::string();
        // A callback that does not parse is refused here as well, and so is one from an unknown
        // sender, whose scheme list is empty. For example, a sender that registers just myapp can
        // be answered at a myapp URL but not at an https one.
        if (!callback || std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) {
            const std::string named =
                authorized ? *get.callback : "of " + std::to_string(get.callback->size()) + " bytes";
            dependencies_.log.warning("Settings URI get: not opening callback " + named + ": its scheme is not one " +
                                      (sender ? sender->bundleIdentifier : std::string("the unknown sender")) +
                                      " registers");
            // The get still goes on. With broadcast set it is acknowledged that way; without it,
            // the call below finds no way to reply and returns false, which adds the second
            // warning.
            answered.callback.reset();
        }
    }
    if (!SettingsURIHandler::handleGet(dependencies_.routes, answered)) {
        dependencies_.log.warning("Settings URI get: failed to get " + get.key.value_or("unknown"));
    }
}

}  // namespace vell
