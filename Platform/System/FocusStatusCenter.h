#pragma once

#include <functional>
#include <optional>

namespace vell {

// INFocusStatusAuthorizationStatus, by the system's values.
enum class FocusAuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

// The Intents framework's default Focus status centre (INFocusStatusCenter.defaultCenter), as this application
// is allowed to read it.
class FocusStatusCenter {
public:
    virtual ~FocusStatusCenter() = default;

    virtual FocusAuthorizationStatus authorizationStatus() = 0;
    // Whether a Focus is on (focusStatus.isFocused); none when the centre does not say, as without authorization.
    // Blocking: ask off the main thread.
    virtual std::optional<bool> isFocused() = 0;
    // Asks the person once; `completion` runs on the main run loop with their answer. Main thread.
    virtual void requestAuthorization(std::function<void(FocusAuthorizationStatus)> completion) = 0;
};

}  // namespace vell
