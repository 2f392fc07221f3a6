#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"

#include <memory>

namespace vell {

class AppState;

// An update check the person asked for.
struct UserInitiatedUpdateCheck {};

// The software updates. This form has no update framework yet: it hands each check the person asks for on to
// the part of the application that carries it out, which listens to userInitiatedChecks. Main thread only.
class UpdatesManager {
public:
    // Keeps the application state it is set up with.
    void performSetup(const std::shared_ptr<AppState>& appState) { appState_ = appState; }
    bool hasAppState() const { return !appState_.expired(); }

    void checkForUpdates() { checks_.send({}); }
    Publisher<UserInitiatedUpdateCheck> userInitiatedChecks() const { return checks_.publisher(); }

private:
    std::weak_ptr<AppState> appState_;
    PassthroughSubject<UserInitiatedUpdateCheck> checks_;
};

}  // namespace vell
