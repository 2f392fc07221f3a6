#pragma once

#include <QStackedWidget>

#include <functional>

namespace vell {

class AppPermissions;

// The first-run tour: a welcome page ("onboardingNextButton" moves on), then the permissions step, whose
// Continue finishes the tour and runs `onComplete`.
class VellOnboardingView : public QStackedWidget {
public:
    VellOnboardingView(AppPermissions& permissions, std::function<void()> onComplete, QWidget* parent = nullptr);
};

}  // namespace vell
