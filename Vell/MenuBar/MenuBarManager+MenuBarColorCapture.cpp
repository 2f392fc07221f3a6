/*
 * Samples the average colour of the menu bar, and where needed a wallpaper palette, for one or
 * more displays. A batch picks the screens on the main thread, finds their windows, captures each
 * display in its own background task and publishes each result back on the main thread. A
 * generation number ties results to their batch, so that a later batch makes earlier ones void. A
 * retrying form repeats batches until every screen has its values, and a separate check tells
 * whether a display's menu bar is really there.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Platform.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/UIElement.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/ImageSampling.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Vocabulary/ZelWindowIdentifier.h"
#include "Vell/Windowing/ApplicationWindows.h"

#include <chrono>

namespace vell {

namespace {

constexpr double kAlphaThreshold = 0.5;
constexpr int kMaximumSwatches = 5;
// Ten batches with nine pauses between them, so a display that cannot be sampled does not keep the
// loop going.
constexpr int kMostBatchesPerRetry = 10;
constexpr Duration kRetryDelay = std::chrono::seconds(1);

// The screen that holds the middle of the window's frame, in the window server's global coordinates.
std::optional<Screen> screenOfWindow(const Rect& frame, const std::vector<Screen>& screens) {
    if (screens.empty()) return std::nullopt;
    const Point middle{frame.minX() + frame.width() / 2.0, frame.minY() + frame.height() / 2.0};
    // AppKit measures upwards from the primary screen's bottom edge and the window server
    // downwards from its top, so the primary height is needed to convert. With a primary height of
    // 900, a screen 1080 high whose AppKit frame starts at y 900 spans -1080 to 0.
    const double primaryHeight = screens.front().frame.height();
    for (const Screen& screen : screens) {
        if (appKitToWindowServer(screen.frame, primaryHeight).contains(middle)) return screen;
    }
    return std::nullopt;
}

// Whether the displays sleep, asked of the manager on the main thread; a task cancelled by the manager's going
// counts as asleep, as nothing is to be captured for it then.
Task<bool> displaysAsleep(const MenuBarManager* manager) {
    co_await hopTo(mainExecutor());
    // Cancellation is tested first, because the manager may be gone by then and its flag must not
    // be read.
    co_return isTaskCancelled() || manager->areDisplaysAsleep;
}

// Samples one display off the main thread.
Task<MenuBarColorSample> sampleDisplayColors(const MenuBarManager* manager, ScreenCapture* capture, MenuBarColorCaptureRequest request,
                                             bool needsPalette) {
    MenuBarColorSample sample{.displayID = request.displayID};
    // The empty sample carries just the display's number, and publishColorSample ignores it.
    if (co_await displaysAsleep(manager)) co_return sample;
    // displaysAsleep leaves the task on the main thread, so it has to hop back before the capture.
    co_await hopTo(GlobalQueue::userInitiated());
    const ImageRef strip =
        co_await capture->captureWindows(request.windowIDs, request.stripRect, WindowImageOption::nominalResolution);
    if (!strip) co_return sample;
    sample.color = averageColor(*strip, std::nullopt, true, kAlphaThreshold);
    // Without a colour the whole sample would be dropped when published, so a palette would be
    // wasted work.
    if (!sample.color || !needsPalette) co_return sample;
    // Asked again because the displays may have gone to sleep during the first capture.
    if (co_await displaysAsleep(manager)) co_return sample;
    co_await hopTo(GlobalQueue::userInitiated());
    const ImageRef wallpaper =
        co_await capture->captureWindows(request.windowIDs, request.paletteRect, WindowImageOption::nominalResolution);
    if (wallpaper) sample.palette = wallpaperPalette(*wallpaper, kMaximumSwatches, kAlphaThreshold).swatches;
    co_return sample;
}

}  // namespace

bool MenuBarManager::isSettingsWindowVisible() const {
    return visibleWindowWithIdentifier(rawValue(ZelWindowIdentifier::settings)) != nullptr;
}

// Runs one batch and finishes when its displays are done. All screens are sampled when the
// appearance needs the average colour; otherwise just the one where something on show uses the
// colour, or none.
Task<void> MenuBarManager::updateAverageColors() {
    requireMainActor();
    // The task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    // Without a capture service, or with dark displays, there is nothing to sample and the colours
    // already held stay.
    if (areDisplaysAsleep || !screenCapture_) co_return;
    const QWidget* settingsWindow = visibleWindowWithIdentifier(rawValue(ZelWindowIdentifier::settings));
    const bool settingsVisible = settingsWindow != nullptr;
    const bool needsOneScreen = settingsVisible || navigation_.isZelBarPresented.get() ||
                                displays_.anyDisplayUsesZelBar() || navigation_.isSearchPresented.get();
    const MenuBarAdaptiveColorNeeds needs = adaptiveColorNeeds();

    const std::vector<Screen> allScreens = platform_.screens().screens();
    std::vector<Screen> screens;
    if (needs.averageColor) {
        screens = allScreens;
    } else if (!needsOneScreen) {
        // The settings window decides the screen when it is visible, by where its middle lies;
        // otherwise it is the screen with the active menu bar.
        co_return;
    } else if (const auto chosen = settingsVisible ? screenOfWindow(globalFrame(*settingsWindow), allScreens)
                                                   : ScreenGeometry::screenWithActiveMenuBar()) {
        screens = {*chosen};
    } else {
        co_return;
    }

    const Bridging bridging(platform_.windowServer());
    // One window list serves all screens of the batch, so their windows come from the same moment.
    const std::vector<WindowInfo> windows =
        WindowInfo::createWindows(bridging, bridging.cgsGetOnScreenWindowList());
    // Fixed before the captures start, so that every result of this batch is judged against the
    // same active display.
    std::optional<DisplayID> activeMenuBarDisplay;
    if (const auto active = ScreenGeometry::screenWithActiveMenuBar()) {
        activeMenuBarDisplay = ScreenGeometry::displayID(*active);
    }
    std::vector<MenuBarColorCaptureRequest> requests;
    for (const Screen& screen : screens) {
        const DisplayID display = ScreenGeometry::displayID(screen);
        const auto menuBarWindow = WindowInfo::menuBarWindow(platform_.windowServer(), windows, display);
        // A display without a menu-bar window, or below without a wallpaper window, is left out,
        // and the others are still sampled.
        if (!menuBarWindow) continue;
        const auto wallpaperWindow =
            WindowInfo::wallpaperWindow(platform_.windowServer(), platform_.workspace(), windows, display);
        if (!wallpaperWindow) continue;
        requests.push_back(MenuBarColorCaptureRequest::make(display, *menuBarWindow, *wallpaperWindow));
    }
    // Leaves before the generation is raised, so a batch with nothing to capture does not void one
    // that is still running.
    if (requests.empty()) co_return;

    ScreenCapture* const capture = screenCapture_;
    // If batch 4 is still capturing when this one becomes 5, the results of 4 that arrive later
    // are dropped.
    const std::int64_t generation = ++captureGeneration;
    // Each display's result is published as it comes in, on the main loop, so results land in completion order.
    // Each display's sampling is a task of the manager's, whose going cancels it; nothing of the manager is
    // touched here once the first is awaited.
    std::vector<TaskHandle<void>::ValueAwaiter> samplings;
    for (MenuBarColorCaptureRequest& request : requests) {
        TaskHandle<void> sampling = startTask(
            GlobalQueue::userInitiated(),
            [](MenuBarManager* manager, ScreenCapture* capture, MenuBarColorCaptureRequest request, bool needsPalette,
               std::int64_t generation, std::optional<DisplayID> activeMenuBarDisplay) -> Task<void> {
                const MenuBarColorSample sample =
                    co_await sampleDisplayColors(manager, capture, std::move(request), needsPalette);
                // The published colours are main-thread state, and the cancellation check after
                // the hop guards the manager pointer.
                co_await hopTo(mainExecutor());
                if (!isTaskCancelled()) manager->publishColorSample(sample, generation, activeMenuBarDisplay);
            }(this, capture, std::move(request), needs.wallpaperPalette, generation, activeMenuBarDisplay));
        // The awaiter is taken first, because the next line moves the handle away.
        samplings.push_back(sampling.value());
        colorTasks_.add(std::move(sampling));
    }
    for (TaskHandle<void>::ValueAwaiter& sampling : samplings) co_await sampling;
}

// Merges one display's result into the shared colours and palettes, leaving the entries of other
// displays as they are.
void MenuBarManager::publishColorSample(const MenuBarColorSample& sample, std::int64_t generation,
                                        std::optional<DisplayID> activeMenuBarDisplay) {
    if (captureGeneration != generation || !sample.color) return;
    const MenuBarAverageColorInfo info{.color = *sample.color, .source = MenuBarAverageColorInfo::Source::menuBarWindow};
    auto colors = averageColors.get();
    const auto known = colors.find(sample.displayID);
    // The map is set again only if this display's colour is new or different, so an unchanged
    // sample does not replace it.
    if (known == colors.end() || known->second.color != info.color) {
        colors[sample.displayID] = info;
        averageColors.set(std::move(colors));
    }
    // The single colour follows the display whose menu bar was active when the batch began.
    if (activeMenuBarDisplay == sample.displayID) averageColorInfo.set(info);
    // A sample without a palette keeps the last one known for the display.
    if (!sample.palette || sample.palette->empty()) return;
    auto palettes = wallpaperPalettes.get();
    const auto kept = palettes.find(sample.displayID);
    if (kept == palettes.end() || kept->second.swatches != *sample.palette) {
        palettes[sample.displayID].swatches = *sample.palette;
        wallpaperPalettes.set(std::move(palettes));
    }
}

// Asks whether values are held, not how recent they are: a colour or palette from an earlier batch
// counts. An empty list of screens gives true.
bool MenuBarManager::everyScreenSampled(bool needsPalette) const {
    const auto colors = averageColors.get();
    const auto palettes = wallpaperPalettes.get();
    for (const Screen& screen : platform_.screens().screens()) {
        const DisplayID display = ScreenGeometry::displayID(screen);
        if (!colors.contains(display)) return false;
        if (!needsPalette) continue;
        const auto palette = palettes.find(display);
        if (palette == palettes.end() || palette->second.swatches.empty()) return false;
    }
    return true;
}

Task<void> MenuBarManager::updateAverageColorsWithRetry() {
    requireMainActor();
    // The task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    for (int batch = 1;; ++batch) {
        co_await updateAverageColors();
        if (isTaskCancelled()) co_return;
        // The needs are read again after each batch, so a change to or from a gradient tint during
        // the retries alters what counts as complete.
        if (everyScreenSampled(adaptiveColorNeeds().wallpaperPalette) || batch == kMostBatchesPerRetry) co_return;
        co_await sleepUnlessCancelled(kRetryDelay);
        if (isTaskCancelled()) co_return;
    }
}

// Asks the accessibility system which element lies at the top left corner of the display's
// menu-bar window. The window may be listed while something else covers that point, so only an
// element with the menu-bar role counts.
bool MenuBarManager::isMenuBarPresent(WindowServer& windowServer, std::span<const WindowInfo> windows,
                                      DisplayID displayID) {
    const auto menuBarWindow = WindowInfo::menuBarWindow(windowServer, windows, displayID);
    if (!menuBarWindow) return false;
    try {
        const auto element = lorvick::UIElement::systemWideElement().elementAtPosition(
            static_cast<float>(menuBarWindow->bounds.minX()), static_cast<float>(menuBarWindow->bounds.minY()));
        return element && element->role() == lorvick::Role::menuBar;
    } catch (const lorvick::AXError&) {
        // A failed accessibility query reads as no menu bar, the same answer as for a missing
        // window or element.
        return false;
    }
}

}  // namespace vell
