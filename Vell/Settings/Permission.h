#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Graphics/CGColor.h"
#include "Vell/Foundation/URL.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// One system permission the application depends on: what it is called and used for, whether the application
// cannot work without it, its page in System Settings, how it is checked and requested, and whether it was
// granted at the last check.
//
// A permission checks itself when it is made and then polls: every 3 s on the main run loop, plus one check at
// once, until it is granted (or stopCheck). Main thread only; the polling ends with the permission.
class Permission {
public:
    // What a kind of permission is; each kind fills one in.
    struct Kind {
        std::string title;  // localised
        std::string iconName;  // a system symbol
        CGColor iconColor;
        std::vector<std::string> details;  // localised, in display order
        bool isRequired = false;
        std::optional<URL> settingsURL;
        std::function<bool()> check;  // never prompts
        std::function<void()> request;  // lets the system prompt
        std::function<bool(const URL&)> openSettings;
    };

    static constexpr Duration kPollInterval = std::chrono::seconds(3);

    virtual ~Permission() = default;
    Permission(const Permission&) = delete;
    Permission& operator=(const Permission&) = delete;

    bool hasPermission() const { return hasPermission_.get(); }
    // Tells the observers and then runs onChange, both only when the value changes.
    void setHasPermission(bool granted);
    const Observable<bool>& hasPermissionObservable() const { return hasPermission_; }
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    const std::string& title() const { return kind_.title; }
    const std::string& iconName() const { return kind_.iconName; }
    const CGColor& iconColor() const { return kind_.iconColor; }
    const std::vector<std::string>& details() const { return kind_.details; }
    bool isRequired() const { return kind_.isRequired; }
    const std::optional<URL>& settingsURL() const { return kind_.settingsURL; }

    // Starts polling, replacing any polling that runs: one check at once, then one every interval.
    void startCheck();
    void stopCheck() { timerCancellable_.cancel(); }
    bool isChecking() const { return timerCancellable_.isActive(); }
    // What every button that grants the permission does: poll, let the system prompt, open the settings page.
    void performRequest();

protected:
    // Checks at once and starts polling.
    explicit Permission(Kind kind);

private:
    void tick();

    const Kind kind_;
    Observable<bool> hasPermission_{false};
    std::function<void()> onChange_;
    Subscription timerCancellable_;
};

}  // namespace vell
