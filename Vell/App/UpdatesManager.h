#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"

namespace vell {

// An update check the person asked for.
struct UserInitiatedUpdateCheck {};

// The software updates. This form has no update framework yet: it hands each check the person asks for on to
// the part of the application that carries it out, which listens to userInitiatedChecks. Main thread only.
class UpdatesManager {
public:
    void checkForUpdates() { checks_.send({}); }
    Publisher<UserInitiatedUpdateCheck> userInitiatedChecks() const { return checks_.publisher(); }

private:
    PassthroughSubject<UserInitiatedUpdateCheck> checks_;
};

}  // namespace vell
