#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Vell/UI/Tour/TourDemonstration.h"
#include "Vell/UI/Tour/TourMockupModels.h"
#include "Vell/UI/Tour/VellTourSlide.h"
#include "Vell/UI/Tour/VellWelcomeModel.h"

#include <functional>
#include <string>

namespace vell {

// The feature tour's navigation: the slide on screen, the 0.4 s lock that swallows a second press, the automatic
// advance of the feature slides (looping over them, never back to the welcome slide), and the five models, each
// restarted when its slide becomes current. Main thread only.
class VellOnboardingTourModel {
public:
    static constexpr int kFirstLoopingIndex = 1;

    explicit VellOnboardingTourModel(std::function<void()> onFinish) : onFinish_(std::move(onFinish)) {}
    VellOnboardingTourModel(const VellOnboardingTourModel&) = delete;
    VellOnboardingTourModel& operator=(const VellOnboardingTourModel&) = delete;

    Observable<int>& currentSlide() { return currentSlide_; }
    VellTourSlide slide() const { return kTourSlides.at(static_cast<std::size_t>(currentSlide_.get())); }
    bool isNavigating() const { return isNavigating_; }

    // "Continue" on the welcome slide, "Get Started" on the others.
    std::string primaryButtonTitle() const;
    // The dots stand for the feature slides and show only once the welcome slide is left.
    bool showsPageDots() const { return currentSlide_.get() != 0; }
    // The accessibility label of the dot of slide `index` (1 to 4).
    static std::string pageDotLabel(int index);

    // The tour came on screen, or left it.
    void appear() { activateCurrentSlide(); }
    void cancelTasks();

    void handlePrimaryAction();
    void navigate(int index);
    // The person played with the current slide's mockup: its countdown starts again.
    void scheduleAutoAdvance();

    VellWelcomeModel welcomeModel;
    VellManagementMockupModel managementModel;
    VellAppearanceMockupModel appearanceModel;
    VellHotkeysMockupModel hotkeysModel;
    VellProfilesMockupModel profilesModel;

private:
    bool beginNavigation();
    void advanceSlide();
    void showSlide(int index);
    void activateCurrentSlide();

    const std::function<void()> onFinish_;
    Observable<int> currentSlide_{0};
    bool isNavigating_ = false;
    TourDemonstration navigationTask_;
    TourDemonstration autoAdvanceTask_;
};

}  // namespace vell
