/*
 * Keeps the average colour of the menu bar in step with the panel. Changes of the panel's screen
 * and visibility pass through a quiet period, then the menu-bar and wallpaper windows are looked
 * up and a capture task is started. The task writes its colour only if the generation it was given
 * still stands, and a hide, a screen change or a newer capture moves that number on.
 */
#include "Vell/Search/MenuBarSearchModel.h"

#include "Platform/Concurrency/CombineLatest.h"
#include "Platform/Concurrency/Compact.h"
#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/ImageSampling.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/Search/SearchPanel.h"

#include <utility>

namespace vell {

namespace {

constexpr double kSearchColorAlphaThreshold = 0.5;

// The capture's second half, on the main thread once the image comes.
Task<void> applyCapturedColor(MenuBarSearchModel* model, WindowCapture* capture, std::vector<WindowID> windowIDs,
                              Rect strip, std::int64_t generation) {
    const ImageRef image =
        co_await capture->captureWindowsImageSCK(std::move(windowIDs), strip, WindowImageOption::nominalResolution);
    if (!image) co_return;
    const auto color = averageColor(*image, std::nullopt, true, kSearchColorAlphaThreshold);
    // All of this may have changed while the image was awaited. A capture started as generation 4
    // is dropped when a hide has since made it 5. Cancellation is tested before the model is read.
    if (!color || isTaskCancelled() || model->captureGeneration.get() != generation) co_return;
    model->averageColorInfo.set(
        MenuBarAverageColorInfo{.color = *color, .source = MenuBarAverageColorInfo::Source::menuBarWindow});
}

}  // namespace

MenuBarSearchModel::MenuBarSearchModel(Dependencies dependencies) : dependencies_(dependencies) {
    requireMainActor();
}

void MenuBarSearchModel::performSetup(SearchPanel& panel) {
    requireMainActor();
    // The old observers go before the new ones are made, so a second call never leaves two sets
    // starting captures.
    cancellables_.cancelAll();
    SubscriptionSet subscriptions;
    // The screen while visible, else none: debounced as such, so that a hide within the quiet time starts nothing.
    subscriptions.add(combineLatest(panel.screen.publisher(), panel.isShown.publisher()) |
                      map([](const std::pair<std::optional<Screen>, bool>& state) {
                          return state.second ? state.first : std::nullopt;
                      }) |
                      debounce(kScreenQuietPeriod, RunLoop::main()) | compact() |
                      sink([this](const Screen& screen) { updateAverageColorInfo(screen); }));
    // Outside the debounce, so a hide clears the colour without waiting for the quiet period.
    subscriptions.add(panel.isShown.observe([this](bool shown) {
        if (!shown) invalidateCaptures();
    }));
    subscriptions.add(dependencies_.screens.parameterChanges() | receiveOn(RunLoop::main()) |
                      sink([this](const ScreenParametersChange&) { invalidateCaptures(); }));
    cancellables_ = std::move(subscriptions);
}

void MenuBarSearchModel::updateAverageColorInfo(const Screen& screen) {
    requireMainActor();
    const Bridging bridging(dependencies_.windowServer);
    const std::vector<WindowInfo> windows = WindowInfo::createWindows(bridging, bridging.cgsGetOnScreenWindowList());
    const auto menuBar = WindowInfo::menuBarWindow(dependencies_.windowServer, windows, screen.displayID);
    const auto wallpaper =
        WindowInfo::wallpaperWindow(dependencies_.windowServer, dependencies_.workspace, windows, screen.displayID);
    // Leaves before the generation moves, so a capture already under way may still apply its
    // colour.
    if (!menuBar || !wallpaper) return;
    const std::int64_t generation = captureGeneration.get() + 1;
    captureGeneration.set(generation);
    // In the window server's coordinates y grows downwards, so the least y is the top edge. A
    // wallpaper at (1440, 0), 1920 wide, gives the strip (1440, 0, 1920, 1).
    const Rect& top = wallpaper->bounds;
    captureTasks_.add(startTask(RunLoop::main(),
                                applyCapturedColor(this, &dependencies_.windowCapture,
                                                   {menuBar->windowID, wallpaper->windowID},
                                                   makeRect(top.minX(), top.minY(), top.width(), 1), generation)));
}

void MenuBarSearchModel::invalidateCaptures() {
    // Clearing the colour alone would not do: an image already asked for would bring the old one
    // back.
    captureGeneration.set(captureGeneration.get() + 1);
    averageColorInfo.set(std::nullopt);
}

}  // namespace vell
