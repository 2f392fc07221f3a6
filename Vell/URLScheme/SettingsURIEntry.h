#pragma once

#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/URL.h"
#include "Vell/URLScheme/SettingsURIConsent.h"
#include "Vell/URLScheme/SettingsURIRequest.h"
#include "Vell/URLScheme/SettingsURIRouteContext.h"
#include "Vell/URLScheme/SettingsURISender.h"

#include <functional>
#include <optional>

namespace vell {

// Where every "vell" URL goes once its sender is known: the six actions, the enable switch ("SettingsURIEnabled"),
// the sender's authorization, asked of the person once per sender through the consent, and the set, toggle and get
// routes. Until its sender is authorized, a URL is logged by its host and length alone. Logs under the given
// logger ("AppState" in the application). Main thread only.
//
//   SettingsURIEntry entry({routes, consent, prompt, [&](SettingsURIAction action) { perform(action); }});
//   entry.handle(url, sender);
class SettingsURIEntry {
public:
    struct Dependencies {
        // What the routes read and write; its references outlive the entry.
        SettingsURIHandler::RouteContext routes;
        SettingsURIConsent& consent;
        // Asks the person about a sender that is not authorized.
        SettingsURIConsent::Prompt prompt;
        // Carries out an action of a sender that passed.
        std::function<void(SettingsURIAction)> performAction;
        DiagLog log{"AppState"};
    };

    explicit SettingsURIEntry(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

    void handle(const URL& url, const std::optional<SettingsURISender>& sender);

private:
    // Runs `proceed` now for an authorized sender, or once the person allows one that is not.
    void whenSenderPasses(const URL& url, const std::optional<SettingsURISender>& sender, std::function<void()> proceed);
    void handleSettingsRoute(const URL& url, const SettingsURIRequest& request,
                             const std::optional<SettingsURISender>& sender);
    void runRoute(const SettingsURIRoute::Route& route, const SettingsURISender& sender);
    void handleGet(const SettingsURIRoute::Get& get, const std::optional<SettingsURISender>& sender, bool authorized);

    Dependencies dependencies_;
};

}  // namespace vell
