#pragma once

#include <QStackedWidget>

#include <functional>

namespace vell {

class AppPermissions;
class Host;

// The onboarding: the feature tour, whose "Get Started" fades over 0.35 s to the permissions step on the next turn
// of the main loop, with no way back; the step offers no quit, and its continue runs `onComplete`. It reads and writes no setting: the host's
// completion does. The permissions and the host must outlive it.
class VellOnboardingView : public QStackedWidget {
public:
    VellOnboardingView(AppPermissions& permissions, Host& host, std::function<void()> onComplete,
                       QWidget* parent = nullptr);
};

}  // namespace vell
