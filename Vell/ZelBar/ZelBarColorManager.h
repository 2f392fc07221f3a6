#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"
#include "Vell/ZelBar/ZelBarColorAnimation.h"
#include "Vell/ZelBar/ZelBarPanelWindowState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace vell {

class Screens;
class WindowCapture;
class WindowServer;
class Workspace;

// The average colour of the menu bar behind the Zel bar, for the bar's content to match: sampled from one image
// of the screen's menu-bar window over its wallpaper, at the bar's place across the screen. Follows the panel's
// screen, frame and visibility, Space and screen changes and the light or dark switch, and recaptures every 5 s
// while the bar is visible. Made and owned by the panel, which sets `zelBarPanel` and then calls
// `performSetup()`. Main thread only.
class ZelBarColorManager {
public:
    struct Dependencies {
        WindowServer& windowServer;
        Workspace& workspace;
        Screens& screens;
        WindowCapture& windowCapture;
        // The system's switches between light and dark ("AppleInterfaceThemeChangedNotification"), as the
        // platform publishes them (`Host::appearanceChanges`).
        Publisher<std::monostate> appearanceChanges;
    };

    static constexpr Duration kRefreshInterval = std::chrono::seconds(5);
    static constexpr Duration kFrameThrottle = std::chrono::milliseconds(100);
    // Pixels of the image sampled on each side of the bar's place.
    static constexpr double kStripHalfWidth = 150;

    explicit ZelBarColorManager(Dependencies dependencies);
    ~ZelBarColorManager();
    ZelBarColorManager(const ZelBarColorManager&) = delete;
    ZelBarColorManager& operator=(const ZelBarColorManager&) = delete;

    // None until the first sample and after a reset (`clearColorInfo()`); observers hear only of real changes,
    // each with the animation in `colorInfoAnimation()`.
    Observable<std::optional<MenuBarAverageColorInfo>> colorInfo{std::nullopt};
    ZelBarColorAnimation colorInfoAnimation() const { return colorInfoAnimation_; }

    // The panel that owns this manager, so it outlives it; none until the panel hands itself over.
    ZelBarPanelWindowState* zelBarPanel = nullptr;
    // The last image of the menu-bar and wallpaper windows, one pixel per point.
    ImageRef windowImage;
    // Counts capture starts and invalidations: a capture stores its image only when no newer one started and
    // nothing invalidated the image meanwhile.
    std::int64_t windowImageGeneration = 0;

    // Follows the panel; without one, follows nothing.
    void performSetup();

    // Captures the screen's menu-bar and wallpaper windows within the menu bar's frame; true when the image was
    // stored. False without either window, when the capture fails or when a newer start or an invalidation came
    // first. A capture of the same screen still running, with nothing invalidated since it started, is awaited
    // rather than made again: the panel's show, its refresh and its visibility each ask at once. The manager must
    // still be there when the task starts; going away while it waits drops the capture.
    Task<bool> updateWindowImage(Screen screen);
    // Samples the stored image where the panel's frame sits across the screen; nothing without an image.
    void updateColorInfo(const Rect& frame, const Screen& screen,
                         ZelBarColorAnimation animation = ZelBarColorAnimation::none);

    // Replaces the timer with one that recaptures every 5 s while the panel is visible; the image stays.
    void startPeriodicRefresh(ZelBarPanelWindowState* panel);
    // Cancels the timer and invalidates the image.
    void stopPeriodicRefresh();
    // No colour until the next sample, which then comes without animation.
    void clearColorInfo();
    // Drops the image and makes every capture still running drop its result.
    void invalidateWindowImage();

    // The pixels of an image `width` × `height` that give the bar its colour: the full height, 150 pixels on
    // each side of the bar's place across the screen, cut to the image. The place is the bar's middle within
    // the screen narrowed by half the bar's width on each side, or the middle when the bar is wider than that.
    static Rect sampleStrip(int width, int height, const Rect& frame, const Rect& screenFrame);

private:
    // The capture every caller shares until it ends or is invalidated.
    struct SharedCapture {
        DisplayID displayID = 0;
        std::int64_t generation = 0;
        TaskHandle<bool> stored;
    };

    // Finds the screen's menu-bar and wallpaper windows and starts their capture as the shared one; false
    // without either window.
    bool startCapture(const Screen& screen);
    Task<bool> captureAndStore(std::vector<WindowID> windowIDs, Rect bounds, std::int64_t generation);
    // Recaptures for the panel's screen and, once stored, samples at the frame it has now.
    void refreshFromPanel(ZelBarColorAnimation animation);
    Subscription observeScreen();
    Subscription observeFrame();
    Subscription observeSurroundings();
    Subscription observeVisibility();

    Dependencies dependencies_;
    ZelBarColorAnimation colorInfoAnimation_ = ZelBarColorAnimation::none;
    SubscriptionSet cancellables_;
    Subscription periodicRefreshCancellable_;
    TaskSet refreshTasks_;
    SharedCapture sharedCapture_;
};

}  // namespace vell
