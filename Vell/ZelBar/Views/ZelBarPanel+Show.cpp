/*
 * Opens and closes the bar. Showing first records the request and the display, then builds new
 * content, fits and places the window, and only then makes it visible; the colour sample and the
 * refresh are started as tasks on the main run loop, so they work from the frame already placed.
 * Closing cancels the refresh, empties and hides the window and forgets the section, but keeps the
 * window, the frame and the last display for the next show. The tasks hold the application weakly
 * and the colour manager by reference, which is why they check for cancellation after waiting.
 */
#include "Vell/ZelBar/Views/ZelBarPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/UI/Kit/CustomTooltipPanel.h"
#include "Vell/ZelBar/Views/ZelBarContentView.h"
#include "Vell/ZelBar/Views/ZelBarPanelWindow.h"
#include "Vell/ZelBar/ZelBarHost.h"

namespace vell {

namespace {

// "(x, y, width, height)", each as a real number.
std::string debugForm(const Rect& rect) {
    return "(" + doubleDescription(rect.minX()) + ", " + doubleDescription(rect.minY()) + ", " +
           doubleDescription(rect.width()) + ", " + doubleDescription(rect.height()) + ")";
}

std::string_view trueOrFalse(bool value) { return value ? "true" : "false"; }

// Samples the menu bar behind the bar at `frame` once a capture of it is stored; nothing once cancelled, as it is
// when the colour manager goes with its panel.
Task<void> sampleBarColor(ZelBarColorManager& colorManager, Rect frame, Screen screen) {
    if (isTaskCancelled()) co_return;
    const bool stored = co_await colorManager.updateWindowImage(screen);
    // Cancellation is checked again because it may have come during the wait, and after it the
    // colour manager must not be touched.
    if (stored && !isTaskCancelled()) colorManager.updateColorInfo(frame, screen);
}

// The refresh of one showing: the colour, then the temporarily shown items put back, then after half a second
// the item cache's check and the section's pictures taken again. Each step checks that the application is still
// there and the refresh not cancelled.
Task<void> refreshShownSection(std::weak_ptr<ZelBarHost> weakHost, ZelBarColorManager& colorManager, Rect frame,
                               Screen screen, MenuBarSectionName section) {
    if (weakHost.expired()) co_return;
    co_await sampleBarColor(colorManager, frame, screen);
    // The application is locked for one step at a time, so the refresh keeps it alive during a
    // call but not through the half second of waiting.
    if (const std::shared_ptr<ZelBarHost> host = weakHost.lock()) co_await host->rehideTemporarilyShownItems();
    if (isTaskCancelled()) co_return;
    co_await sleepUnlessCancelled(ZelBarPanel::kRecaptureDelay);
    if (isTaskCancelled()) co_return;
    if (const std::shared_ptr<ZelBarHost> host = weakHost.lock()) co_await host->cacheItemsIfNeeded();
    if (isTaskCancelled()) co_return;
    if (const std::shared_ptr<ZelBarHost> host = weakHost.lock()) co_await host->recaptureSection(section, screen.displayID);
}

}  // namespace

void ZelBarPanel::logShow(const Screen& screen) const {
    diagLog_.notice("show: screen=" + std::to_string(screen.displayID) +
                    " backingScaleFactor=" + doubleDescription(screen.backingScaleFactor) +
                    " hasNotch=" + std::string(trueOrFalse(screen.auxiliaryTopLeftArea.has_value())) +
                    " menuBarHeight=" + doubleDescription(ScreenGeometry::getMenuBarHeightEstimate(screen)) +
                    " frame=" + debugForm(screen.frame) + " visibleFrame=" + debugForm(screen.visibleFrame));
}

// Requires lastShownDisplayID_ to hold the previous display, so it is called before show() stores
// the new one.
void ZelBarPanel::resetColorForDisplayChange(DisplayID displayID, bool isWarmCache) {
    colorManager_.clearColorInfo();
    colorManager_.invalidateWindowImage();
    diagLog_.notice("show: display " + std::to_string(*lastShownDisplayID_) + " → " + std::to_string(displayID) +
                    "; warmCache=" + std::string(trueOrFalse(isWarmCache)));
}

void ZelBarPanel::show(MenuBarSectionName section, const Screen& screen, bool triggeredByHotkey) {
    requireMainActor();
    const std::shared_ptr<ZelBarHost> host = host_.lock();
    if (!host) return;
    logShow(screen);
    // Stored rather than passed on, because each later placement of this showing reads it again in
    // origin().
    hotkeyLocationOverride_ = triggeredByHotkey && host->isZelBarLocationOnHotkey();
    dependencies_.navigation.isZelBarPresented.set(true);
    currentSection_ = section;
    lastShowTimestamp_ = ContinuousClock::now();
    // The first show has no earlier display to compare with and does not count as a change.
    const bool displayChanged = lastShownDisplayID_ && *lastShownDisplayID_ != screen.displayID;
    const bool isWarmCache = host->prepareImagesForDisplay(screen.displayID, section);
    if (displayChanged) resetColorForDisplayChange(screen.displayID, isWarmCache);
    lastShownDisplayID_ = screen.displayID;

    if (!window_) makeWindow();
    // Has to precede the content: fitToContent() and placeOnScreen() both return early while no
    // screen is set.
    windowState_.screen.set(screen);
    auto* content = new ZelBarContentView(
        host->zelBarContentDependencies(dependencies_.platform, colorManager_.colorInfo, section, screen.displayID), screen, section);
    window_->setContent(content);
    fitToContent();
    // fitToContent() returns without placing when the size is unchanged, so a bar of equal size
    // going to another screen depends on this call.
    placeOnScreen();
    // The sample starts here as well as in the refresh below. It is kept in colorSamples_, which a
    // close or the next show does not cancel, whereas the refresh is cancelled by both.
    colorSamples_.add(startTask(RunLoop::main(), sampleBarColor(colorManager_, frame(), screen)));
    window_->show();
    window_->raise();

    // The refresh of an earlier show would otherwise go on and recapture a section that may no
    // longer be the one shown.
    cacheTask_.cancel();
    cacheTask_ = startTask(RunLoop::main(),
                           refreshShownSection(host_, colorManager_, frame(), screen, section));
}

// May be called on a closed bar or before the first show: there is then no window to empty and no
// section to forget.
void ZelBarPanel::close() {
    requireMainActor();
    CustomTooltipPanel::shared().hide(std::nullopt);
    cacheTask_.cancel();
    cacheTask_ = {};
    if (window_) {
        window_->setContent(nullptr);
        window_->hide();
    }
    // Only the section is reset. lastShownDisplayID_ stays, so reopening on another display still
    // drops the stored colour.
    currentSection_.reset();
    if (!host_.expired()) dependencies_.navigation.isZelBarPresented.set(false);
}

}  // namespace vell
