/*
 * Queues requests that need the person's say and shows their prompts one after another. A request
 * is refused, dropped or appended; an answer takes the front entry off, runs its request or
 * remembers the denial, and starts the next prompt. The queue, isAsking_ and the denied list are
 * the shared state behind this.
 */
#include "Vell/URLScheme/SettingsURIConsent.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/URLScheme/SettingsURIHandlerLog.h"

#include <algorithm>

namespace vell {

void SettingsURIConsent::request(const SettingsURISender& sender, Prompt prompt, std::function<void()> granted) {
    requireMainActor();
    const std::string& bundle = sender.bundleIdentifier;
    if (isDenied(bundle)) return;
    if (Pending* asking = pendingFor(bundle)) {
        if (!asking->droppingLogged) {
            SettingsURIHandler::diagLog().info("Settings URI: Waiting for the answer about " + bundle +
                                               "; dropping its further requests until then");
            asking->droppingLogged = true;
        }
        return;
    }
    pending_.push_back({sender, std::move(prompt), std::move(granted)});
    askNext();
}

void SettingsURIConsent::forgetDenials() {
    requireMainActor();
    deniedSenders_.set({});
}

void SettingsURIConsent::withdrawRequests() {
    requireMainActor();
    // Entries are emptied, not erased: answered takes the front entry as the one just asked about,
    // so erasing here would pair an open prompt's answer with another sender.
    for (Pending& pending : pending_) pending.granted = nullptr;
}

bool SettingsURIConsent::isDenied(const std::string& bundleIdentifier) const {
    const std::vector<std::string> denied = deniedSenders_.get();
    return std::find(denied.begin(), denied.end(), bundleIdentifier) != denied.end();
}

SettingsURIConsent::Pending* SettingsURIConsent::pendingFor(const std::string& bundleIdentifier) {
    const auto found = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& pending) {
        return pending.sender.bundleIdentifier == bundleIdentifier;
    });
    return found == pending_.end() ? nullptr : &*found;
}

void SettingsURIConsent::askNext() {
    if (isAsking_ || pending_.empty()) return;
    isAsking_ = true;
    const Pending& first = pending_.front();
    first.prompt(first.sender, [this, witness = lifetime_.witness()](bool allowed) {
        if (!witness.isOver()) answered(allowed);
    });
}

void SettingsURIConsent::answered(bool allowed) {
    requireMainActor();
    // The flag is cleared and the entry moved out before granted runs, so a request made from
    // inside granted finds a consistent queue and may start the next prompt itself; askNext below
    // then returns at once.
    isAsking_ = false;
    Pending done = std::move(pending_.front());
    pending_.pop_front();
    if (allowed) {
        if (done.granted) done.granted();
    } else {
        std::vector<std::string> denied = deniedSenders_.get();
        denied.push_back(done.sender.bundleIdentifier);
        deniedSenders_.set(std::move(denied));
    }
    askNext();
}

}  // namespace vell
