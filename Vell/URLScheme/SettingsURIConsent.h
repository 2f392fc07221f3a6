#pragma once

#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/Observable.h"
#include "Vell/URLScheme/SettingsURISender.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vell {

// The person's say over senders of settings commands that are not whitelisted, for as long as the application
// runs. Each such sender is asked about once: one prompt is shown at a time, each open or waiting prompt holds
// the one request that raised it, and what the sender sends meanwhile is dropped, with one log line per prompt. A
// sender the person denied is not asked again until the application quits or the denials are forgotten (the
// Automation pane). Whitelisted senders never come here, so none of their requests waits behind a prompt. Main
// thread only.
//
//   consent.request(sender, askThePerson, [=] { runTheRoute(); });
class SettingsURIConsent {
public:
    // Asks the person about the sender and calls `answered` once with whether they allowed it, now or later.
    using Answered = std::function<void(bool allowed)>;
    using Prompt = std::function<void(const SettingsURISender&, Answered answered)>;

    SettingsURIConsent() = default;
    SettingsURIConsent(const SettingsURIConsent&) = delete;
    SettingsURIConsent& operator=(const SettingsURIConsent&) = delete;

    // A request of a sender that is not authorized: `granted` runs once the person allows the sender through
    // `prompt`; it never runs when they deny it, when they denied it before in this run, or when a prompt about
    // the sender is open or waiting already.
    void request(const SettingsURISender& sender, Prompt prompt, std::function<void()> granted);

    // The bundle identifiers the person denied in this run, in the order they were denied.
    const Observable<std::vector<std::string>>& deniedSenders() const { return deniedSenders_; }
    // The next request of a sender denied so far is asked about again.
    void forgetDenials();

    // Whoever made the requests is going: prompts still open or waiting keep their place and remember what the
    // person answers, but no request of theirs runs.
    void withdrawRequests();

private:
    struct Pending {
        SettingsURISender sender;
        Prompt prompt;
        std::function<void()> granted;
        bool droppingLogged = false;
    };

    bool isDenied(const std::string& bundleIdentifier) const;
    Pending* pendingFor(const std::string& bundleIdentifier);
    void askNext();
    void answered(bool allowed);

    std::deque<Pending> pending_;  // the first is being asked about while isAsking_
    bool isAsking_ = false;
    Observable<std::vector<std::string>> deniedSenders_{{}};
    // The person may answer a prompt after this has gone.
    Lifetime lifetime_;
};

}  // namespace vell
