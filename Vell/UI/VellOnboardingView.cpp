/*
 * Stacks the tour and the permissions step as two pages and switches from the first to the second
 * when the tour ends.
 */
#include "Vell/UI/VellOnboardingView.h"

#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Kit/AppearTransition.h"
#include "Vell/UI/Tour/VellOnboardingTour.h"
#include "Vell/UI/VellPermissionsView.h"

namespace vell {

namespace {

const AppearTransition kStepFade{.milliseconds = 350, .curve = QEasingCurve::InOutQuad};

}  // namespace

VellOnboardingView::VellOnboardingView(AppPermissions& permissions, Host& host, std::function<void()> onComplete,
                                       QWidget* parent)
    : QStackedWidget(parent) {
    // Made before the tour, whose callback captures it. The empty quit function leaves out the
    // quit button.
    auto* permissionsStep = new VellPermissionsView(permissions, std::move(onComplete), {}, this);
    // "Get Started" stands on the page that goes.
    auto* tour = new VellOnboardingTour(host, [this, permissionsStep] {
        afterControlHandling(*this, [this, permissionsStep] {
            setCurrentWidget(permissionsStep);
            animateAppearance(*permissionsStep, kStepFade);
        });
    }, this);
    // The first page added becomes the current one, so the tour must come first.
    addWidget(tour);
    addWidget(permissionsStep);
}

}  // namespace vell
