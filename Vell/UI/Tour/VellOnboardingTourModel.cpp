/*
 * Runs the tour as a small state machine around one slide index. Presses pass a time lock before
 * they move the index, while the automatic advance moves it directly. Both end in showSlide, which
 * stores the index, restarts that slide's mockup model and starts its countdown, so the feature
 * slides keep turning by themselves.
 */
#include "Vell/UI/Tour/VellOnboardingTourModel.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr Duration kNavigationLock = 400ms;

// How long a feature slide stays before the tour moves on by itself; none for the welcome slide.
std::optional<Duration> autoAdvanceDelay(VellTourSlide slide) {
    // One untouched round of the feature slides takes 3.0 + 3.8 + 3.0 + 3.7 = 13.5 seconds.
    switch (slide) {
        case VellTourSlide::welcome: return std::nullopt;
        case VellTourSlide::menuBarManagement: return 3000ms;
        case VellTourSlide::menuBarAppearance: return 3800ms;
        case VellTourSlide::hotkeysAutomation: return 3000ms;
        case VellTourSlide::profiles: return 3700ms;
    }
    return std::nullopt;
}

}  // namespace

std::string VellOnboardingTourModel::primaryButtonTitle() const {
    return currentSlide_.get() == 0 ? localized("Continue") : localized("Get Started");
}

std::string VellOnboardingTourModel::pageDotLabel(int index) {
    // The format takes 64-bit integers, hence the casts; index 2 gives "Page 2 of 4" in English.
    return formatLocalized(localized("Page %lld of %lld"),
                           {static_cast<std::int64_t>(index), static_cast<std::int64_t>(kTourSlides.size() - 1)});
}

void VellOnboardingTourModel::cancelTasks() {
    requireMainActor();
    navigationTask_.cancel();
    autoAdvanceTask_.cancel();
}

bool VellOnboardingTourModel::beginNavigation() {
    if (isNavigating_) return false;
    isNavigating_ = true;
    navigationTask_.play({{kNavigationLock, [this] { isNavigating_ = false; }}});
    return true;
}

void VellOnboardingTourModel::navigate(int index) {
    requireMainActor();
    // A press on the current slide's dot still takes the lock, but showSlide then returns at once
    // and the countdown runs on.
    if (!beginNavigation()) return;
    showSlide(index);
}

void VellOnboardingTourModel::handlePrimaryAction() {
    requireMainActor();
    if (!beginNavigation()) return;
    if (currentSlide_.get() != 0) {
        if (onFinish_) onFinish_();
        return;
    }
    advanceSlide();
}

void VellOnboardingTourModel::advanceSlide() {
    const int next = currentSlide_.get() + 1;
    // From slide 4 the next would be 5, the number of slides, so the tour goes on at 1.
    showSlide(next == static_cast<int>(kTourSlides.size()) ? kFirstLoopingIndex : next);
}

void VellOnboardingTourModel::showSlide(int index) {
    if (index == currentSlide_.get()) return;
    // Stored before the restart, because activateCurrentSlide and the delay lookup read the slide
    // from it.
    currentSlide_.set(index);
    activateCurrentSlide();
}

void VellOnboardingTourModel::activateCurrentSlide() {
    switch (slide()) {
        case VellTourSlide::welcome: welcomeModel.restart(); break;
        case VellTourSlide::menuBarManagement: managementModel.restart(); break;
        case VellTourSlide::menuBarAppearance: appearanceModel.restart(); break;
        case VellTourSlide::hotkeysAutomation: hotkeysModel.restart(); break;
        case VellTourSlide::profiles: profilesModel.restart(); break;
    }
    scheduleAutoAdvance();
}

void VellOnboardingTourModel::scheduleAutoAdvance() {
    requireMainActor();
    // Cancelled before the early return, so no earlier countdown survives on a slide without a
    // delay. When a countdown fires, advanceSlide leads back here from inside its callback.
    autoAdvanceTask_.cancel();
    const std::optional<Duration> delay = autoAdvanceDelay(slide());
    if (!delay) return;
    autoAdvanceTask_.play({{*delay, [this] { advanceSlide(); }}});
}

}  // namespace vell
