/*
 * Keeps one captured image of the menu bar over the wallpaper and derives the published colour
 * from it. The subscriptions made by performSetup() and the periodic timer lead to
 * refreshFromPanel(), whose task captures and then samples; a change of frame skips the capture
 * and samples the stored image again. A generation number ties the steps together: each capture
 * start and each invalidation raises it, and a capture that finds another number at its end
 * discards its result. All of this belongs to the main thread, so the number and the image need no
 * lock.
 */
#include "Vell/ZelBar/ZelBarColorManager.h"

#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/Throttle.h"
#include "Platform/Concurrency/TimerPublisher.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/WorkspaceNotification.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/ImageSampling.h"
#include "Vell/Foundation/WindowCapture.h"

#include <algorithm>
#include <utility>

namespace vell {

namespace {

constexpr double kOpaqueEnough = 0.5;

// Recaptures and, once the image is stored, samples it at the frame the bar had when the capture began.
Task<void> recaptureColor(ZelBarColorManager* manager, Screen screen, Rect frame, ZelBarColorAnimation animation) {
    // The task may start only after the manager went, which cancelled it.
    if (isTaskCancelled()) co_return;
    const bool stored = co_await manager->updateWindowImage(screen);
    // Tested before the manager is used again: it may have gone during the wait, and the pointer
    // with it.
    if (isTaskCancelled() || !stored) co_return;
    manager->updateColorInfo(frame, screen, animation);
}

}  // namespace

ZelBarColorManager::ZelBarColorManager(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
    requireMainActor();
}

ZelBarColorManager::~ZelBarColorManager() { periodicRefreshCancellable_.cancel(); }

void ZelBarColorManager::performSetup() {
    requireMainActor();
    // A repeated set-up starts from nothing: the old timer, image and subscriptions go first, even
    // when there is no panel to follow now.
    stopPeriodicRefresh();
    cancellables_.cancelAll();
    if (!zelBarPanel) return;
    SubscriptionSet subscriptions;
    subscriptions.add(observeScreen());
    subscriptions.add(observeFrame());
    subscriptions.add(observeSurroundings());
    subscriptions.add(observeVisibility());
    cancellables_ = std::move(subscriptions);
}

Subscription ZelBarColorManager::observeScreen() {
    return zelBarPanel->screen.publisher() | receiveOn(RunLoop::main()) |
           sink([this](const std::optional<Screen>& screen) {
               if (!zelBarPanel) return;
               // A hidden bar needs no colour yet; observeVisibility() starts a refresh when it
               // shows.
               if (!screen || !zelBarPanel->isVisible.get()) return;
               clearColorInfo();
               // Must come before the refresh, which would otherwise have its own new capture
               // invalidated.
               invalidateWindowImage();
               refreshFromPanel(ZelBarColorAnimation::none);
           });
}

Subscription ZelBarColorManager::observeFrame() {
    // A dragged bar is sampled at most once per 100 ms, at its latest frame.
    return zelBarPanel->frame.publisher() | throttle(kFrameThrottle, RunLoop::main(), ThrottleKeeps::latest) |
           sink([this](const Rect& frame) {
               if (!zelBarPanel) return;
               const auto screen = zelBarPanel->screen.get();
               if (!screen || !zelBarPanel->isVisible.get()) return;
               updateColorInfo(frame, *screen, ZelBarColorAnimation::spring);
           });
}

Subscription ZelBarColorManager::observeSurroundings() {
    // Reduces each source's own event type to an empty value, so that the three can be merged into
    // one stream.
    const auto signal = map([](const auto&) { return std::monostate{}; });
    Publisher<std::monostate> spaceChanges = dependencies_.workspace.notifications() |
                                             filter([](const WorkspaceNotification& notification) {
                                                 return notification.kind ==
                                                        WorkspaceNotificationKind::activeSpaceDidChange;
                                             }) |
                                             signal;
    Publisher<std::monostate> screenChanges = dependencies_.screens.parameterChanges() | signal;
    return merge(std::move(spaceChanges), std::move(screenChanges), dependencies_.appearanceChanges) |
           receiveOn(RunLoop::main()) | sink([this](std::monostate) {
               // Done for a hidden bar too, so that no later sample reads a picture of the old
               // surroundings.
               invalidateWindowImage();
               if (zelBarPanel && zelBarPanel->isVisible.get()) refreshFromPanel(ZelBarColorAnimation::standard);
           });
}

Subscription ZelBarColorManager::observeVisibility() {
    // Without removeDuplicates(), a repeated "visible" would capture again and restart the timer's
    // interval.
    return zelBarPanel->isVisible.publisher() | removeDuplicates() | receiveOn(RunLoop::main()) |
           sink([this](bool visible) {
               if (!zelBarPanel) return;
               if (!visible) {
                   stopPeriodicRefresh();
                   return;
               }
               // The timer's first tick is a whole interval away, so the first picture is asked
               // for here.
               refreshFromPanel(ZelBarColorAnimation::none);
               startPeriodicRefresh(zelBarPanel);
           });
}

// Callers check zelBarPanel first, as it is dereferenced here without a test.
void ZelBarColorManager::refreshFromPanel(ZelBarColorAnimation animation) {
    const auto screen = zelBarPanel->screen.get();
    if (!screen) return;
    refreshTasks_.add(startTask(RunLoop::main(), recaptureColor(this, *screen, zelBarPanel->frame.get(), animation)));
}

void ZelBarColorManager::startPeriodicRefresh(ZelBarPanelWindowState* panel) {
    requireMainActor();
    // Only the timer goes: the bar's hiding invalidated the image already, and invalidating it again would drop
    // the capture its showing has just started.
    periodicRefreshCancellable_.cancel();
    // Ticks fall on whole intervals from now; the system's one-second tolerance has nothing to save here.
    periodicRefreshCancellable_ =
        timerPublisher(kRefreshInterval, RunLoop::main(), RunLoopMode::defaultMode) |
        sink([this, panel](ContinuousInstant) {
            // A tick counts only for the panel the timer was started with, while that panel is
            // still the manager's and visible.
            if (!panel || panel != zelBarPanel || !panel->isVisible.get()) return;
            refreshFromPanel(ZelBarColorAnimation::standard);
        });
}

void ZelBarColorManager::stopPeriodicRefresh() {
    requireMainActor();
    periodicRefreshCancellable_.cancel();
    periodicRefreshCancellable_ = {};
    invalidateWindowImage();
}

void ZelBarColorManager::clearColorInfo() {
    requireMainActor();
    // Set before the colour, because observers told of the change read colorInfoAnimation() to
    // learn how to move to it.
    colorInfoAnimation_ = ZelBarColorAnimation::none;
    colorInfo.set(std::nullopt);
}

void ZelBarColorManager::invalidateWindowImage() {
    requireMainActor();
    // A capture begun as generation 4 finds 5 when it ends and stores nothing.
    ++windowImageGeneration;
    windowImage = nullptr;
}

Task<bool> ZelBarColorManager::updateWindowImage(Screen screen) {
    requireMainActor();
    // Only a capture still running can be shared; once it has finished, the next call takes a new
    // picture, which is what makes the periodic refresh see changes.
    const bool shared = sharedCapture_.stored && !sharedCapture_.stored.isFinished() &&
                        sharedCapture_.displayID == screen.displayID &&
                        sharedCapture_.generation == windowImageGeneration;
    if (!shared && !startCapture(screen)) co_return false;
    // Copied before the wait, since another caller may replace sharedCapture_ while this one is
    // suspended.
    const std::int64_t generation = sharedCapture_.generation;
    const bool stored = co_await sharedCapture_.stored.value();
    // An image that was stored but invalidated before this caller went on counts as not stored.
    co_return !isTaskCancelled() && stored && generation == windowImageGeneration;
}

bool ZelBarColorManager::startCapture(const Screen& screen) {
    const Bridging bridging(dependencies_.windowServer);
    const std::vector<WindowInfo> windows = WindowInfo::createWindows(bridging, bridging.cgsGetOnScreenWindowList());
    const auto menuBar = WindowInfo::menuBarWindow(dependencies_.windowServer, windows, screen.displayID);
    const auto wallpaper =
        WindowInfo::wallpaperWindow(dependencies_.windowServer, dependencies_.workspace, windows, screen.displayID);
    // Leaves before the generation rises, so a failed search keeps the stored image and any
    // running capture valid.
    if (!menuBar || !wallpaper) return false;
    // Raising the number here also makes an older capture, such as one of another display, drop
    // its result.
    const std::int64_t generation = ++windowImageGeneration;
    sharedCapture_ = {screen.displayID, generation,
                      startTask(RunLoop::main(), captureAndStore({menuBar->windowID, wallpaper->windowID},
                                                                 menuBar->bounds, generation))};
    return true;
}

Task<bool> ZelBarColorManager::captureAndStore(std::vector<WindowID> windowIDs, Rect bounds,
                                               std::int64_t generation) {
    ImageRef image = co_await dependencies_.windowCapture.captureWindowsImageSCK(
        std::move(windowIDs), bounds, WindowImageOption::nominalResolution);
    // Cancellation is tested first, so a cancelled task reads no member after its wait.
    if (isTaskCancelled() || generation != windowImageGeneration || !image) co_return false;
    windowImage = std::move(image);
    co_return true;
}

Rect ZelBarColorManager::sampleStrip(int width, int height, const Rect& frame, const Rect& screenFrame) {
    const double narrowedMinX = screenFrame.minX() + frame.width() / 2;
    const double narrowedWidth = screenFrame.width() - frame.width();
    // The clamp covers a bar partly off the screen. A bar as wide as the screen or wider leaves no
    // room to move, so it takes the middle, which also avoids a division by zero.
    const double fraction =
        narrowedWidth > 0 ? std::clamp((frame.midX() - narrowedMinX) / narrowedWidth, 0.0, 1.0) : 0.5;
    // For a 400-point bar with its middle at 460 on a 1440-point screen starting at 0, the
    // fraction is (460 - 200) / 1040 = 0.25; in an image 1440 pixels wide the place is 360 and the
    // strip runs from 210 to 510.
    const double place = width * fraction;
    // Near an edge the strip is cut, not shifted: at place 0 it covers 0 to 150, half the usual
    // width.
    const double minX = std::max(place - kStripHalfWidth, 0.0);
    const double maxX = std::min(place + kStripHalfWidth, static_cast<double>(width));
    return makeRect(minX, 0, std::max(maxX - minX, 0.0), height);
}

void ZelBarColorManager::updateColorInfo(const Rect& frame, const Screen& screen, ZelBarColorAnimation animation) {
    requireMainActor();
    // While a capture is pending after an invalidation there is no image, and the last colour
    // stays as it is.
    if (!windowImage) return;
    const ImageRef strip =
        windowImage->cropping(sampleStrip(windowImage->width(), windowImage->height(), frame, screen.frame));
    if (!strip) return;
    const auto color = averageColor(*strip, std::nullopt, true, kOpaqueEnough);
    if (!color) return;
    const MenuBarAverageColorInfo info{*color, MenuBarAverageColorInfo::Source::menuBarWindow};
    // An equal sample returns before the animation is touched, so a refresh over an unchanged
    // background reaches no observer.
    if (colorInfo.get() == info) return;
    colorInfoAnimation_ = animation;
    colorInfo.set(info);
}

}  // namespace vell
