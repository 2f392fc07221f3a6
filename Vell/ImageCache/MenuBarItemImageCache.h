#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Graphics/NSImage.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/Foundation/WindowImageOption.h"
#include "Vell/ImageCache/CapturedImage.h"
#include "Vell/ImageCache/ImageDemand.h"
#include "Vell/ImageCache/ItemAttentionMarks.h"
#include "Vell/ImageCache/MenuBarItemAttentionDetector.h"
#include "Vell/ImageCache/TagAccessOrder.h"
#include "Vell/ItemManager/Common/ItemImageUpdates.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vell {

class AdvancedSettings;
class AppNavigationState;
class Host;
class ItemCacheSource;
class ItemMoveActivity;
class MenuBarPictureContext;
class Permission;
class ScreenCapture;
class Screens;
class Workspace;
namespace Corvin {
class Connection;
}

// A picture of every menu-bar item, so that the places that draw items which are hidden or off screen (the Zel
// bar, the search panel, the layout editor, the settings panes) can draw them. Pictures are taken through the
// application's screen capture, one composite per section cut into the items' pictures, falling back to one
// capture per item; items that keep failing are skipped for a while. Owned by the application state, made with
// what it works from and started once by its set-up; main thread only.
// Logs under "MenuBarItemImageCache".
//
// The model and set-up are here (MenuBarItemImageCache.cpp) and in MenuBarItemImageCache+Observers.cpp; the
// other concerns each have a file: +Storage, +Blacklist, +Capture, +Apply, +CacheUpdate, +Attention, +Refresh,
// +DisplaySnapshots, +IdentifierCapture and +LiveRefresh.
class MenuBarItemImageCache : public ItemAttentionMarks, public ItemImageUpdates {
public:
    using ImageMap = std::unordered_map<MenuBarItemTag, CapturedImage>;
    using TagSet = std::unordered_set<MenuBarItemTag>;

    // An item's picture trimmed of its transparent margins and sized in points, with the picture it was made from.
    struct TrimmedImage {
        ImageRef source;
        std::shared_ptr<NSImage> image;
    };

    // What the cache works from, all outliving it: where the person is in the application's windows, the
    // advanced settings, the screen-recording permission, the capture service, the item manager's cache and
    // moves, the menu bar's Zel bar and colour, the displays, the window server's item windows and active menu
    // bar, the workspace's Space changes and the host's memory pressure.
    struct Dependencies {
        AppNavigationState& navigation;
        AdvancedSettings& advanced;
        const Permission& screenRecording;
        Corvin::Connection& captureService;
        const ItemCacheSource& items;
        const ItemMoveActivity& moves;
        MenuBarPictureContext& menuBar;
        Screens& screens;
        Bridging bridging;
        Workspace& workspace;
        Host& host;
    };

    // Pictures are taken through `screenCapture`, the application's own; a cache made without one takes none.
    // `initialImages` become the pictures, and their tags the use order.
    MenuBarItemImageCache(const Dependencies& dependencies, ScreenCapture* screenCapture, ImageMap initialImages = {},
                          DiagLog log = DiagLog("MenuBarItemImageCache"));
    // A cache wired to nothing, which never starts: nobody needs its pictures.
    explicit MenuBarItemImageCache(ScreenCapture* screenCapture = nullptr, ImageMap initialImages = {},
                                   DiagLog log = DiagLog("MenuBarItemImageCache"));
    // Stops the memory-pressure source, the update and the observers, in that order.
    virtual ~MenuBarItemImageCache();
    MenuBarItemImageCache(const MenuBarItemImageCache&) = delete;
    MenuBarItemImageCache& operator=(const MenuBarItemImageCache&) = delete;

    // The model.
    //
    // The current picture of each item, taken on `lastCaptureDisplayID`.
    ObservedProperty<ImageMap> images;
    ObservedProperty<std::optional<DisplayID>> lastCaptureDisplayID{std::nullopt};
    // The pictures kept per display, so that the right ones come back when the menu bar moves between displays.
    std::unordered_map<DisplayID, ImageMap> imagesByDisplay;
    std::unordered_map<MenuBarItemTag, TrimmedImage> trimmedImages;
    TagAccessOrder accessOrder;
    // Lets one capture pass run at a time.
    SimpleSemaphore captureSemaphore{1};
    static constexpr WindowImageOption captureOption =
        WindowImageOption::boundsIgnoreFraming | WindowImageOption::bestResolution;
    // True while the menu-bar layout settings pane is shown; the pane sets and clears it.
    ObservedProperty<bool> isSettingsPaneOpen{false};
    // The running demand-driven update.
    TaskHandle<void> currentUpdateTask;
    // The live-refresh loop.
    TaskHandle<void> liveRefreshTask;
    // When the hidden and always-hidden sections were last refreshed, and the visible one by composite capture:
    // the live refresh and the section recapture space their captures of a section by them.
    ObservedProperty<std::optional<ContinuousInstant>> lastHiddenRefreshAt{std::nullopt};
    ObservedProperty<std::optional<ContinuousInstant>> lastAlwaysHiddenRefreshAt{std::nullopt};
    ObservedProperty<std::optional<ContinuousInstant>> lastSCKRefreshAt{std::nullopt};

    // True while the list of item hotkeys is expanded; a change re-evaluates the live refresh.
    bool isItemHotkeyListExpanded() const { return isItemHotkeyListExpanded_.get(); }
    void setItemHotkeyListExpanded(bool expanded);

    // Set-up (MenuBarItemImageCache.cpp, MenuBarItemImageCache+Observers.cpp).
    //
    // Once, from the application's set-up, on a cache made with its dependencies: installs the observers, loads
    // the cache file and, when pictures are needed now, starts an update. Until then the cache works from
    // nothing. A test may see the set-up reach the cache through it.
    virtual void start();
    bool isStarted() const { return started_; }
    // The connected screen to capture on: the preferred display when connected, else the active menu-bar display,
    // the main display or the first screen; `fellBack` when a preferred display was given and is not connected.
    // None without a screen.
    struct CaptureScreen {
        Screen screen;
        bool fellBack = false;
    };
    std::optional<CaptureScreen> resolveCaptureScreen(std::optional<DisplayID> preferredDisplayID) const;

    // Storage (MenuBarItemImageCache+Storage.cpp).
    //
    // The tag's picture, found as findImage finds it; the stored tag it was found under becomes the most recently
    // used. None without one.
    std::optional<CapturedImage> image(const MenuBarItemTag& tag);
    // The tag's picture without its fully transparent side columns, sized in points; none without a picture or
    // when it is transparent throughout, the whole picture when no mask of it can be made. Made once per picture.
    std::shared_ptr<NSImage> nsImage(const MenuBarItemTag& tag);
    // Drops the pictures of items that are neither current nor among `keeping`, from the pictures and the use
    // order, and answers how many; none before the start.
    std::size_t removeInvalidEntries(const std::unordered_set<MenuBarItemTag>& keeping);
    // At most `count` tags to evict, none of `protecting`: pictures missing from the use order first, then the
    // least recently used with a picture. Changes nothing.
    std::vector<MenuBarItemTag> evictionCandidates(std::size_t count,
                                                   const std::unordered_set<MenuBarItemTag>& protecting) const;
    // The picture under the tag, else, outside the well-known namespaces, the first of the same item.
    static std::optional<CapturedImage> findImage(const MenuBarItemTag& tag, const ImageMap& images);
    // Drops half of the pictures, the least recently used, and the other displays' pictures.
    void handleMemoryPressure();
    // Forgets every picture, their order, the displays' pictures, the capture display and the failure records.
    void clearAll() override;
    // Drops the invalid entries and the failure records, and says how many.
    void manualCleanup() override;
    void logCacheStatus(const std::string& reason) const;
    // The cache file, which carries the pictures across the application's own relaunch (ImageCacheFile.h).
    static std::filesystem::path cacheFileURL();
    // Reads the file, unless it is more than 30 s old (then deletes it), off the main thread, and stores its
    // pictures as the most recently used; once, from the start.
    void loadFromDisk();
    // Writes the pictures as they are now to the file, off the main thread; nothing without pictures. Ends when
    // the file is written or the write has failed.
    virtual Task<void> saveToDisk();

    // Capture failure blacklist (MenuBarItemImageCache+Blacklist.cpp).
    //
    // Three failures, the latest less than 30 s ago; an older record is dropped.
    bool isBlacklisted(const MenuBarItemTag& tag);
    void recordCaptureFailure(const MenuBarItem& item, WallInstant date);
    void recordCaptureSuccess(const MenuBarItem& item);
    std::optional<FailedCapture> removeFailureRecord(const MenuBarItemTag& tag);
    // The tags that have failure records.
    std::unordered_set<MenuBarItemTag> failedCaptureTags() const;
    std::optional<FailedCapture> failureRecord(const MenuBarItemTag& tag) const;
    static constexpr std::int64_t kBlacklistThreshold = 3;
    static constexpr Duration kBlacklistCooldown = std::chrono::seconds(30);
    static constexpr Duration kFailurePruneWindow = std::chrono::seconds(30);

    // Item capture (MenuBarItemImageCache+Capture.cpp).
    //
    // The pictures of the section's items, taken at `expectedScale`.
    Task<ImageMap> captureImages(MenuBarSectionName section, double expectedScale);
    // One picture of the items' windows cut into theirs, with the items it did not picture, in order.
    Task<std::pair<ImageMap, std::vector<MenuBarItem>>> compositeCapture(
        std::vector<std::pair<MenuBarItem, Rect>> itemFrames, double expectedScale);
    // One capture per item, with the items that failed, in order.
    Task<std::pair<ImageMap, std::vector<MenuBarItem>>> individualCapture(std::vector<MenuBarItem> items,
                                                                          double expectedScale);
    // The picture's pixels per point: the expected scale, else 1, 2 or 3, when the ratio of the widths is within
    // 0.05 of it; none otherwise, or for a width or scale not above 0.
    static std::optional<double> resolveCaptureScale(double pixelWidth, double pointWidth, double expectedScale);
    // The frame of the connected screen with the display identifier, in the window server's space (origin at the
    // top-left corner of the primary display, y down), the space of window frames.
    std::optional<Rect> screenFrame(DisplayID displayID) const;
    static constexpr Duration kRecentMoveCaptureWindow = std::chrono::seconds(2);
    static constexpr double kScaleTolerance = 0.05;

    // Applying captures (MenuBarItemImageCache+Apply.cpp).
    //
    // Stores a pass's pictures: drops those of items gone, and those replaced by a new window of their item,
    // merges the new ones as the most recently used, evicts above 200 sparing current items and keeps the
    // display's snapshot.
    void applyCacheUpdate(const ImageMap& captured, const std::unordered_set<MenuBarItemTag>& currentTags,
                          DisplayID displayID);
    void updateDisplaySnapshot(DisplayID displayID, const std::vector<MenuBarItemTag>& freshTags);
    // Drops the pictures of the section's items.
    void clearImages(MenuBarSectionName section);

    // Refresh of changed images (MenuBarItemImageCache+Refresh.cpp): takes the items' pictures again and stores
    // only those that changed; every picture taken is sampled for attention. Each runs in a task of the cache's,
    // whose going cancels it.
    //
    // One composite of the items' windows cut into theirs; without `useScreenCaptureKit`, the capture service.
    Task<void> refreshImages(std::vector<MenuBarItem> items, bool useScreenCaptureKit, double scale);
    // One batch request to the capture service, which sees windows a hidden section pushes off screen.
    Task<void> refreshImagesViaCaptureService(std::vector<MenuBarItem> items, double scale);
    void applyRefreshedImages(const ImageMap& refreshed);

    // Display snapshots (MenuBarItemImageCache+DisplaySnapshots.cpp).
    //
    // Puts the display's pictures of the section back, or clears the section's pictures taken on another
    // display; true while a capture is still needed.
    bool prepareImagesForDisplay(DisplayID displayID, MenuBarSectionName section);
    // Takes the section's pictures again on the display, under the capture semaphore, and keeps its snapshot, as
    // the cache's own work.
    Task<void> recaptureSection(MenuBarSectionName section, DisplayID displayID);
    Task<void> refreshSection(MenuBarSectionName section, std::vector<MenuBarItem> items, double scale);
    // Waits out the section's spacing since its stamp, then stamps it.
    Task<void> waitForSectionRefreshSlot(MenuBarSectionName section);
    bool hasCachedImage(MenuBarSectionName section) const;
    // Drops the snapshots of displays no longer connected.
    void pruneDisplaySnapshots();
    // Bounds the snapshots to 200 pictures each, dropping other displays' snapshots first.
    void trimDisplaySnapshots();
    static constexpr std::size_t kSnapshotBound = 200;
    // The least time between the starts of two captures of the hidden section, and of the always-hidden one.
    static constexpr Duration kHiddenRefreshSpacing = seconds(1.0 / 30);
    static constexpr Duration kAlwaysHiddenRefreshSpacing = std::chrono::seconds(1);

    // Capture by identifier (MenuBarItemImageCache+IdentifierCapture.cpp).
    //
    // Pictures taken now through the capture service of the items with these tag identifiers, on screen or not;
    // stored nowhere. The capture is the cache's own work: none once the cache has gone.
    Task<std::unordered_map<std::string, ImageRef>> captureImagesByIdentifier(
        std::unordered_set<std::string> identifiers);
    static constexpr std::size_t kCacheBound = 200;
    static constexpr std::size_t kSizeLogThreshold = 30;

    // Cache update (MenuBarItemImageCache+CacheUpdate.cpp), from the most guarded entry to the least.
    //
    // The sections the current needs ask for, through updateCache.
    Task<void> updateCacheForCurrentDemand(std::optional<ImageDemand> demand = std::nullopt);
    // Unless `background`, only when pictures are needed; unless `skipRecentMoveCheck`, not within 1 s of a move
    // nor during a layout reset.
    Task<void> updateCache(std::vector<MenuBarSectionName> sections, bool skipRecentMoveCheck = false,
                           bool background = false, std::optional<ImageDemand> demand = std::nullopt);
    // One refill, holding the capture semaphore, run as the cache's own.
    Task<void> forceUpdateCache(std::vector<MenuBarSectionName> sections, std::optional<DisplayID> displayID) override;
    // What the item manager asks for: updateCache with its checks.
    Task<void> updateImages(std::vector<MenuBarSectionName> sections) override { return updateCache(std::move(sections)); }
    // One refill; the caller holds the capture semaphore.
    Task<void> updateCacheWithoutChecks(std::vector<MenuBarSectionName> sections, std::optional<DisplayID> displayID);
    static constexpr Duration kRecentMoveUpdateWindow = std::chrono::seconds(1);

    // Attention (MenuBarItemImageCache+Attention.cpp).
    //
    // The fingerprints of the watched items' recent pictures.
    MenuBarItemAttentionDetector attentionDetector;
    // The items whose picture blinks: they ask for attention. Every set() is told, an equal set included, so the
    // cache's own updates store only a changed set, and clearing a tag always tells.
    Observable<TagSet> tagsSeekingAttention{{}, Notify::always};
    // The tag identifiers the triggers want watched; a change re-evaluates the live refresh.
    const std::unordered_set<std::string>& attentionDetectionItemIdentifiers() const {
        return attentionDetectionItemIdentifiers_;
    }
    void setAttentionDetectionItemIdentifiers(std::unordered_set<std::string> identifiers);
    // Equal within this process for pictures of equal size, scale (-0 as +0) and pixel bytes; never kept.
    static std::int64_t fingerprint(const CapturedImage& picture);
    // Samples the watched items among a refresh's pictures, changed or not, and publishes the items that blink.
    // Watched are every pictured item while "SurfaceItemsSeekingAttention" is on, else the pictured items the
    // triggers name; with neither nobody seeks attention and the samples wait. A refresh calls it after storing
    // its changed pictures.
    void updateAttention(const ImageMap& refreshed);
    bool isSeekingAttention(const MenuBarItemTag& tag, double now) const {
        return attentionDetector.isSeekingAttention(tag, now);
    }
    AsyncValues<TagSet> attentionMarkValues() const override { return tagsSeekingAttention.values(); }
    // Forgets the item's samples and takes it out of `tagsSeekingAttention`, telling the observers even when it
    // was not in: only a new run of changes brings it back.
    void clearAttention(const MenuBarItemTag& tag) override;

    // Demand (MenuBarItemImageCache+LiveRefresh.cpp).
    //
    // Who needs pictures now; nobody before the start.
    ImageDemand currentImageDemand() const;
    bool needsImages() const { return currentImageDemand().needsImages(); }
    // The update the set-up and the change handler start: the needs' sections, or, for the open layout pane,
    // all three in the background.
    Task<void> runDemandDrivenUpdate(bool layoutPane);
    // Starts or stops the live refresh as its consumers come and go.
    void updateLiveRefreshState();

    // Runs the capture with the capture semaphore's permit (MenuBarItemImageCache+CacheUpdate.cpp); a wait
    // cancelled skips it.
    Task<void> underCaptureSemaphore(Task<void> capture);

private:
    // Live refresh (MenuBarItemImageCache+LiveRefresh.cpp).
    struct LiveRefreshPass;
    // Whether every item's picture is watched for attention ("SurfaceItemsSeekingAttention").
    bool isGlobalAttentionOn() const;
    // Starts the loop when somebody needs pictures or attention is watched, else stops it. Each of these tasks
    // is the cache's, whose going cancels it, as it may first run after the cache has gone.
    Task<void> decideLiveRefresh();
    // Ends the loop and, unless another started meanwhile, has the capture service recycled.
    Task<void> stopLiveRefresh();
    // Passes until cancelled or the cache stops working from its dependencies; `log` is the cache's, kept to say
    // the loop stopped when the cache's going has cancelled it.
    Task<void> liveRefresh(DiagLog log);
    // Reads what the pass works from; the time to wait instead when it must not run.
    std::optional<Duration> prepareLivePass(LiveRefreshPass& pass);
    std::vector<MenuBarItem> liveRefreshItems(const LiveRefreshPass& pass, MenuBarSectionName section) const;
    Task<void> runLivePass(LiveRefreshPass& pass);
    Task<void> refreshVisibleSectionIfDue(LiveRefreshPass& pass, std::vector<MenuBarItem> items);
    // One capture-service batch at most: the service takes one at a time.
    Task<void> sendCaptureServiceBatchIfDue(LiveRefreshPass& pass);

    // Capture by identifier (MenuBarItemImageCache+IdentifierCapture.cpp).
    struct IdentifierCaptureRequest {
        std::string identifier;
        WindowID windowID = 0;
    };
    static Task<std::unordered_map<std::string, ImageRef>> captureIdentifierRequests(
        std::vector<IdentifierCaptureRequest> requests, Corvin::Connection& captureService, std::uint32_t option,
        double scale);
    // The same, the pictures put into `images`: a capture to run under the capture semaphore.
    static Task<void> captureInto(std::shared_ptr<std::unordered_map<std::string, ImageRef>> images,
                                  std::vector<IdentifierCaptureRequest> requests, Corvin::Connection& captureService,
                                  std::uint32_t option, double scale);

    // The tags to sample: none when nothing is watched.
    std::optional<TagSet> watchedTags() const;

    // Takes the section's pictures again under the capture semaphore, then keeps the display's snapshot of them.
    Task<void> recaptureUnderSemaphore(MenuBarSectionName section, std::vector<MenuBarItem> items, double scale,
                                       DisplayID displayID);

    // Observers (MenuBarItemImageCache+Observers.cpp).
    void configureCancellables();
    void observeMemoryPressure(const Dependencies& dependencies);
    Subscription observeAverageColor(const Dependencies& dependencies);
    Subscription observeItemCache(const Dependencies& dependencies);
    Subscription observeNavigation(const Dependencies& dependencies);
    Subscription observeSettings(const Dependencies& dependencies);
    void handleMergedChange();
    // Cancels the running update and starts `runDemandDrivenUpdate` in its place.
    void startDemandDrivenUpdate(bool layoutPane);

    // The load that loadFromDisk starts, given what it may use off the main thread.
    Task<void> loadCacheFile(std::filesystem::path file, DiagLog log);

    // The window capture (MenuBarItemImageCache+Capture.cpp): one image of the windows, or none.
    Task<ImageRef> captureWindows(std::vector<WindowID> windowIDs);

    // Cache update (MenuBarItemImageCache+CacheUpdate.cpp).
    //
    // The Zel bar's section when it alone shows, all three for the search panel or the settings window, else none.
    std::vector<MenuBarSectionName> sectionsNeeded(const ImageDemand& demand) const;
    std::optional<DisplayID> preferredDisplayID(std::optional<DisplayID> requested) const;

    // What the cache works from once started; none before.
    const Dependencies* started() const { return started_ ? &*dependencies_ : nullptr; }
    // What the cache was made with; stops the process with a message for a cache wired to nothing.
    const Dependencies& wiring() const;

    ScreenCapture* const screenCapture_;
    const DiagLog log_;
    const std::optional<Dependencies> dependencies_;
    bool started_ = false;
    ObservedProperty<bool> isItemHotkeyListExpanded_{false};
    TaskSet liveRefreshDecisions_;
    // The refills, section recaptures and captures by identifier that others wait for, run as the cache's own:
    // the cache's going cancels them, and their callers resume with nothing more done.
    TaskSet awaitedWork_;
    std::unordered_set<std::string> attentionDetectionItemIdentifiers_;

    std::unordered_map<MenuBarItemTag, FailedCapture> failedCaptures_;

    // The subscription of the merged change stream.
    Subscription cancellables_;
    Subscription memoryPressureSource_;
    Subscription iconRefreshIntervalObservation_;
    Subscription navigationStateObservation_;
    Subscription averageColorInfoObservation_;
    Subscription itemCacheObservation_;
    PassthroughSubject<std::monostate> colorChangeSubject_;
    PassthroughSubject<std::monostate> itemCacheChangeSubject_;
    // The load of the cache file; ends first.
    TaskHandle<void> diskLoadTask_;
};

// Whether the tags are of the same item: same namespace, title and instance index, whatever the windows.
bool isSameItem(const MenuBarItemTag& first, const MenuBarItemTag& second);
// The tags of the pictures, in the map's order.
std::vector<MenuBarItemTag> tagsOf(const MenuBarItemImageCache::ImageMap& images);

}  // namespace vell
