#pragma once

#include "Platform/Accessibility/AXErrorCode.h"
#include "Platform/System/ThermalState.h"
#include "Platform/Concurrency/Executor.h"
#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Platform/WindowServer/WindowEvent.h"
#include "Simulator/Model/AccessibilityState.h"
#include "Simulator/Model/ApplicationAccessibilityNotification.h"
#include "Simulator/Model/Capture.h"
#include "Simulator/Model/DefaultsStore.h"
#include "Simulator/Model/Display.h"
#include "Simulator/Model/EventPipeline.h"
#include "Simulator/Model/FaultPlan.h"
#include "Simulator/Model/FocusSettings.h"
#include "Simulator/Model/HotKeyTable.h"
#include "Simulator/Model/KeyboardLayout.h"
#include "Simulator/Model/LaunchAgents.h"
#include "Simulator/Model/PolledSystemState.h"
#include "Simulator/Model/Process.h"
#include "Simulator/Model/Descriptions.h"
#include "Simulator/Model/StatusItem.h"
#include "Simulator/Model/UserNotification.h"
#include "Simulator/Model/Volume.h"
#include "Simulator/Model/WindowStack.h"
#include "Simulator/Model/WorldNotification.h"
#include "Simulator/Model/WorldScheduler.h"

#include <functional>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vell::sim {

// Where a posted event comes from: a process posting a synthetic event, or the simulated person at the
// keyboard and mouse. Only the person's input counts towards the time since the last input.
enum class InputOrigin { synthetic, user };

// One simulated Mac: displays and Spaces, processes, the window server's windows, the status bar with its
// items and their stored positions, input events and the pointer. Deterministic: it changes only when told
// to, and its own delayed work runs on the executor it was given (virtual time in tests).
//
// Single-threaded: callers on other threads than the executor's hold mutex() around every use.
class World {
public:
    // The window server is a process of its own; the first pid it hands out is `firstPid`.
    explicit World(Executor& executor, Pid firstPid = 80000);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    std::recursive_mutex& mutex() { return scheduler_.mutex(); }

    // Displays and Spaces (World+Displays.cpp).
    DisplayID attachDisplay(const DisplayDescription& description);
    void detachDisplay(DisplayID id);
    const std::vector<Display>& displays() const { return displays_; }
    const Display* display(DisplayID id) const;
    const Display* displayWithUUID(std::string_view uuid) const;
    DisplayID mainDisplay() const;  // the display at the origin of the global space; 0 with none
    DisplayID activeMenuBarDisplay() const { return activeMenuBarDisplay_; }
    void setActiveMenuBarDisplay(DisplayID id);
    // The person moves to the display's menu bar: it becomes the active one, and every process hears that the
    // screen parameters changed. Throws std::invalid_argument for a display that is not attached.
    void moveToMenuBar(DisplayID id);
    // The display shows the picture of `source` from now on, or its own again with none; throws
    // std::invalid_argument for a display that is not attached or one that would mirror itself.
    void setMirror(DisplayID id, std::optional<DisplayID> source);
    // Whether the display mirrors another or another mirrors it.
    bool isInMirrorSet(DisplayID id) const;
    SpaceID addSpace(DisplayID id, SpaceKind kind);
    void switchSpace(DisplayID id, SpaceID space);
    SpaceID activeSpace() const;  // the current Space of the display with the active menu bar
    std::vector<SpaceID> spacesOfWindow(WindowNumber number) const;

    // Processes (World+Processes.cpp).
    Pid launch(const ApplicationDescription& description);
    void quit(Pid pid);
    // Quits the application and launches it again as a new process with a new launch date; it makes its items
    // again, with new windows, where their stored positions put them (and Control Center those it shows for it).
    // Gives the new process identifier.
    Pid relaunch(Pid pid);
    // Opens the application installed at the bundle path, as the workspace does: one the scenario ran and that
    // has quit since comes back as a new process that makes its items again where their stored positions put
    // them; an application installed without running starts without items. Records the switches. Throws
    // std::invalid_argument for a path where no application is installed.
    Pid openApplication(const std::string& bundlePath, const OpenSwitches& switches);
    // Installs a launch agent of the logged-in user and writes its property list to the launch-agent folder.
    void addLaunchAgent(const LaunchAgent& agent);
    // Where the agents' property lists are; none before the first agent, so a Mac without agents leaves nothing
    // on this machine's disk.
    std::optional<std::filesystem::path> launchAgentDirectory() const { return launchAgentFolder_.existingPath(); }
    // Restarts the application that the agent's program runs (launchctl kickstart): with `endRunning` a running
    // instance quits first; it comes back as a new process whose items return to their stored positions. A
    // running instance without `endRunning` stays. Gives the process. Throws std::invalid_argument for an
    // unknown label or a program that no application, running or quit, has as its executable.
    Pid kickstart(std::string_view label, bool endRunning);
    // The switches of the latest openApplication; none before one.
    const std::optional<OpenSwitches>& lastOpenSwitches() const { return lastOpenSwitches_; }
    const std::vector<Process>& processes() const { return processes_; }  // in launch order
    const Process* process(Pid pid) const;
    const Process* processWithBundleIdentifier(std::string_view bundleIdentifier) const;
    // The first running application, in launch order, whose Info.plist registers the URL scheme (any case).
    const Process* applicationRegisteringScheme(std::string_view scheme) const;
    // Whether a process the world ran itself (not one that introduced itself) runs still; none for a number the
    // world never gave out.
    std::optional<bool> isOwnProcessAlive(Pid pid) const;
    Pid windowServerPid() const { return windowServerPid_; }
    // The active application, which owns the menu bar.
    std::optional<Pid> frontmost() const { return frontmost_; }
    void activate(Pid pid);
    // The application gives up being active: the application active before it becomes active again (none when
    // there is none). Nothing for an application that is not active.
    void deactivate(Pid pid);
    // While the application is active, the menu bar shows none of its menus.
    void setMainMenuHidden(Pid pid, bool hidden);
    void setActivationPolicy(Pid pid, ActivationPolicy policy);
    void setUnresponsive(Pid pid, bool unresponsive);
    // How the application takes the events that reach it; `eventDelay` counts only for `slow`.
    void setOwnerBehaviour(Pid pid, OwnerBehaviour behaviour, Duration eventDelay = {});
    // An application counts as launching until it has finished launching.
    void setFinishedLaunching(Pid pid, bool finished);
    // Without one, an application's tree offers no extras menu bar, items or not.
    void setExtrasMenuBar(Pid pid, bool present);
    // The workspace beyond the running processes (World+Workspace.cpp). A process opens a URL: the system hands
    // it to the application that handles it, which the simulated Mac has for every URL; the URLs opened, in
    // order, each with the running application registering its scheme (none when no application does), for tests.
    struct OpenedURL {
        std::string url;
        std::optional<std::string> takenBy;  // a bundle identifier
        bool operator==(const OpenedURL&) const = default;
    };
    bool openURL(std::string url);
    const std::vector<OpenedURL>& openedURLs() const { return openedURLs_; }
    // A process posts a distributed notification: every process that listens to the Mac's notifications hears
    // it as distributedNotification ("name", "userInfo", "pid"); the posts, in order, for tests.
    struct DistributedNotification {
        Pid sender = 0;
        std::string name;
        nlohmann::json userInfo = nlohmann::json::object();
    };
    void postDistributedNotification(DistributedNotification notification);
    const std::vector<DistributedNotification>& distributedNotifications() const { return distributedNotifications_; }
    // The person's Focus and the processes offering a Focus filter.
    FocusSettings& focus() { return focus_; }
    const FocusSettings& focus() const { return focus_; }
    // A process shows a file in the Finder, selected: the paths, in order, for tests.
    void revealFiles(std::vector<std::string> paths);
    const std::vector<std::string>& revealedFiles() const { return revealedFiles_; }
    // A process plays the alert sound: the processes that did, one entry a beep, in order, for tests.
    void beep(Pid pid) { beeps_.push_back(pid); }
    const std::vector<Pid>& beeps() const { return beeps_; }
    // The general pasteboard that every process shares: the text it holds, none once cleared.
    void setPasteboardText(std::optional<std::string> text) { pasteboardText_ = std::move(text); }
    const std::optional<std::string>& pasteboardText() const { return pasteboardText_; }
    // What the Mac tells about itself: the hardware model ("hw.model"; none when the scenario names none) and
    // the system version.
    const std::optional<std::string>& hardwareModel() const { return hardwareModel_; }
    void setHardwareModel(std::optional<std::string> model) { hardwareModel_ = std::move(model); }
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    // The system finds memory short: tells every process the level, "warning" or "critical" (anything else is
    // refused with std::invalid_argument).
    void raiseMemoryPressure(std::string_view level);
    // The system's presentation options (NSApplicationPresentationOptions bits), which every process is told
    // when they change; none by default.
    std::uint64_t presentationOptions() const { return presentationOptions_; }
    void setPresentationOptions(std::uint64_t options);
    // The system appearance every application takes as its effective one: "light" (the default) or "dark";
    // anything else is refused with std::invalid_argument. The name is the appearance's, as AppKit gives it.
    // A change tells every process "AppleInterfaceThemeChangedNotification".
    void setAppearance(std::string_view appearance);
    std::string appearanceName() const;
    // The person's accessibility display option to reduce motion, off by default; a change tells every process
    // (notifications::accessibilityDisplayOptionsDidChange).
    void setReduceMotion(bool reduceMotion);
    bool reduceMotion() const { return reduceMotion_; }
    // The person's accessibility display option to reduce transparency, off by default; told like reduce motion.
    void setReduceTransparency(bool reduceTransparency);
    bool reduceTransparency() const { return reduceTransparency_; }
    // Mission Control, off at first. While it is on, every on-screen ordinary window that is neither stationary
    // nor on all Spaces (collectionBehaviors) is shown at half its size, halfway toward its display's bottom-right
    // corner (`presentedBounds`). No application is told of Mission Control, as on a Mac; the window server
    // posts the windows' new bounds (windowBoundsDidChange) to the links that keep them.
    void setMissionControl(bool active);
    bool isMissionControlActive() const { return missionControlActive_; }
    // Where the window server shows the window now: its bounds, or where Mission Control has put it.
    Rect presentedBounds(const Window& window) const;
    // The system state (World+System.cpp). The power sources' descriptions, objects with the system's keys ("Type",
    // "Current Capacity", "Max Capacity", "Power Source State", "Is Charging"), in list order; none at first, as on a
    // desktop. A change tells every process (notifications::powerSourcesDidChange). A description that is not an
    // object, or holds a value no property list does (null), is refused with std::invalid_argument.
    const std::vector<nlohmann::json>& powerSources() const { return powerSources_; }
    void setPowerSources(std::vector<nlohmann::json> descriptions);
    // Low Power Mode, off at first; a change tells every process (notifications::powerStateDidChange) and changes
    // the power-management settings.
    bool lowPowerMode() const { return lowPowerMode_; }
    void setLowPowerMode(bool on);
    // High Power Mode, off at first; none on a Mac without it, whose power-management settings then lack
    // "HighPowerMode". A change of the settings tells every process the store key changed
    // (notifications::storeKeysDidChange).
    std::optional<bool> highPowerMode() const { return highPowerMode_; }
    void setHighPowerMode(std::optional<bool> mode);
    // The person picks an energy mode: "low" turns Low Power Mode on and High Power Mode off, "automatic" both off,
    // "high" High Power Mode on and Low Power Mode off. Anything else, and "high" on a Mac without it, is refused with
    // std::invalid_argument.
    void setEnergyMode(std::string_view mode);
    // Nominal at first; a change tells every process (notifications::thermalStateDidChange).
    ThermalState thermalState() const { return thermalState_; }
    void setThermalState(ThermalState state);
    // The mounted volumes in mount order; at first only the start-up disk, internal and local, at "/". Mounting,
    // unmounting and renaming tell every process (notifications::didMount, didUnmount, didRenameVolume, with the
    // mount point). A second volume at a mount point, and an unknown name, are refused with std::invalid_argument.
    const std::vector<Volume>& volumes() const { return volumes_; }
    const Volume* volumeMountedAt(std::string_view mountPoint) const;
    void mountVolume(Volume volume);
    void unmountVolume(std::string_view name);
    // The volume's mount point follows its name: "/Volumes/" + the new name.
    void renameVolume(std::string_view name, std::string newName);
    // Online at first; a change tells every process (notifications::networkPathDidChange, with "satisfied").
    bool isNetworkOnline() const { return networkOnline_; }
    void setNetworkOnline(bool online);
    // What the Mac answers when asked and tells no one of: audio devices, cameras, proxies, Wi-Fi, Bluetooth, the
    // Focus. Changed in place.
    PolledSystemState& polledState() { return polledState_; }
    const PolledSystemState& polledState() const { return polledState_; }
    // The person's decisions on what an application may ask of the Focus status and of the location, kept by
    // bundle identifier; not determined until decided. A decision tells every process
    // (notifications::authorizationDidChange, with "permission" and "bundleIdentifier").
    PermissionDecision permissionDecision(AskedPermission permission, const std::string& bundleIdentifier) const;
    void decidePermission(AskedPermission permission, const std::string& bundleIdentifier, PermissionDecision decision);
    const std::map<std::pair<AskedPermission, std::string>, PermissionDecision>& permissionDecisions() const {
        return permissionDecisions_;
    }
    // An application asks the person; the prompt stays open until they decide. Who asked, in order.
    void promptForPermission(AskedPermission permission, const std::string& bundleIdentifier);
    const std::vector<std::pair<AskedPermission, std::string>>& permissionPrompts() const { return permissionPrompts_; }
    // Where the location service finds the Mac, at first Apple Park; none while it fails to. A change tells every
    // process (notifications::locationDidChange, with "latitude" and "longitude", or "failed").
    const std::optional<LocationFix>& location() const { return location_; }
    void setLocation(std::optional<LocationFix> location);
    // The key the power-management settings are kept under in the system-configuration store, and those settings.
    static constexpr std::string_view kPowerManagementSettingsKey = "State:/IOKit/PowerManagement/CurrentSettings";
    nlohmann::json powerManagementSettings() const;
    // What the store holds under the key; null for a key it holds nothing under.
    nlohmann::json storeValue(std::string_view key) const;
    // A process opens a named connection to the store: the names, in order, for tests.
    void openStoreConnection(std::string name) { storeConnections_.push_back(std::move(name)); }
    const std::vector<std::string>& storeConnections() const { return storeConnections_; }
    // The displays go to sleep and wake: the workspace tells every process ("screensDidSleep",
    // "screensDidWake"), once for each change.
    void sleepDisplays();
    void wakeDisplays();
    bool areDisplaysAsleep() const { return displaysAsleep_; }
    // A display's desktop picture becomes a plain colour; nothing for an unknown display.
    void setWallpaperColour(DisplayID display, RgbColour colour);
    // User notifications: a process asks to show them (always granted) and adds them; one of the same process
    // and identifier is replaced. Delivered ones stay, in order.
    bool requestNotificationAuthorization(Pid pid);
    // Whether the process has asked, for tests.
    bool hasRequestedNotificationAuthorization(Pid pid) const { return notificationRequesters_.contains(pid); }
    void addUserNotification(UserNotification notification);
    // The process takes its delivered notifications with these identifiers away.
    void removeDeliveredNotifications(Pid pid, const std::vector<std::string>& identifiers);
    // The person answers the latest delivered notification with the identifier, which leaves the list; none
    // when no such notification is delivered.
    std::optional<UserNotification> takeDeliveredNotification(std::string_view identifier);
    const std::vector<UserNotification>& deliveredNotifications() const { return deliveredNotifications_; }
    // Installs an application (replacing one of the bundle identifier); its path defaults as a launch's does.
    void installApplication(InstalledApplication application);
    // Where the application with the bundle identifier is: installed, else running from a bundle.
    std::optional<std::string> applicationPath(std::string_view bundleIdentifier) const;
    // The bundle name of the application at the path, installed or running.
    std::optional<std::string> bundleNameAt(std::string_view path) const;
    // Whether anything exists at the path when it lies inside a running application's bundle: the bundle itself,
    // its listed files and the folders that hold them. None for a path inside no running application's bundle.
    std::optional<bool> bundleFileExists(std::string_view path) const;
    // The icon of the file at the path: every application's, installed or running, is drawn from its name
    // (paintApplicationIcon); none for any other file.
    std::optional<ItemImage> iconForFile(std::string_view path) const;
    // The time-out after which the window server would call an application unresponsive, as a process last set
    // it; none until one does. Kept only to be read back: processes answer or not as they are told.
    std::optional<double> unresponsiveNotificationTimeout() const { return unresponsiveNotificationTimeout_; }
    void setUnresponsiveNotificationTimeout(double seconds) { unresponsiveNotificationTimeout_ = seconds; }

    // Windows (World+Windows.cpp). A process's own window opens at the front of its level, on the display holding
    // its middle (the main display when none does) and that display's current Space. A background blur radius
    // outside 0 to kLargestBackgroundBlurRadius, or a corner radius outside 0 to kLargestCornerRadius, is refused with
    // std::invalid_argument.
    WindowNumber openWindow(Pid owner, std::optional<std::string> title, Rect bounds, const OwnWindowTraits& traits = {});
    void closeWindow(WindowNumber number);
    // The window goes to `bounds`, and to the display holding its middle; it keeps its number, its place in the
    // stack and its image.
    void moveWindow(WindowNumber number, Rect bounds);
    // What the window shows from now on: its size at its display's backing scale, no side over
    // kLargestBackingImageSide. Any other image, or a window that does not exist, is refused with
    // std::invalid_argument and changes nothing.
    void setWindowImage(WindowNumber number, ItemImage image);
    // Part of what the window shows changes: `part` stands with its top-left pixel at (x, y) of the window's
    // image. Refused with std::invalid_argument, changing nothing, when the window has no image of its present
    // size, or the part lies outside it or is at another scale.
    void updateWindowImage(WindowNumber number, int x, int y, const ItemImage& part);
    // The title the window is listed under from now on; a window that does not exist is refused with
    // std::invalid_argument.
    void setWindowTitle(WindowNumber number, std::string title);
    // The window stacks at `level` from now on, at the front of it; a window that does not exist is refused with
    // std::invalid_argument.
    void setWindowLevel(WindowNumber number, WindowLevel level);
    // How opaque the window is drawn from now on, from 0 (not seen, though still on screen and listed) to 1; a
    // value outside that range or not a number, or a window that does not exist, is refused with
    // std::invalid_argument.
    void setWindowAlpha(WindowNumber number, double alpha);
    // Whether the window is drawn with its edge and shadow from now on; a window that does not exist is refused
    // with std::invalid_argument.
    void setWindowHasShadow(WindowNumber number, bool hasShadow);
    // How far, in points, what lies behind the window is blurred where it is drawn, from now on: from 0 (not at all)
    // to kLargestBackgroundBlurRadius; another value, or a window that does not exist, is refused with
    // std::invalid_argument.
    void setWindowBackgroundBlurRadius(WindowNumber number, double radius);
    // The window its owner made key: while its application is active, or always when it is a non-activating panel,
    // it takes the keys the person types that no hot key holds. It stays key until its owner makes another key, it
    // goes, another application comes to the front or the person presses in another application's window. A window
    // that does not exist is refused with std::invalid_argument.
    void makeKeyWindow(WindowNumber number);
    std::optional<WindowNumber> keyWindow() const { return keyWindow_; }
    // The key window while it takes the keys, else null: the one window a person's keys reach, and the one a Mac
    // draws as key (an inactive application's key window is not key until its application comes to the front).
    const Window* keyTakingWindow() const;
    // The windows on screen, front to back.
    std::vector<WindowNumber> onScreenWindows() const;
    const WindowStack& windows() const { return windows_; }
    // Windows of the status bar and the menu bars, in the window server's order (front to back).
    std::vector<WindowNumber> menuBarWindows() const;
    // Where the events the window server hands to a process's own windows go, and the keys it is handed while it
    // is active or its key window takes them: a process that joined the Mac takes them itself (WindowEvent); the
    // world models no widgets in the windows of the others. A window the pointer leaves after it was handed the
    // mouse is handed a mouseExited event at the pointer. Gone when the process quits.
    using WindowEventReceiver = std::function<void(const WindowEvent&)>;
    void setWindowEventReceiver(Pid pid, WindowEventReceiver receiver);

    // The status bar (World+StatusBar.cpp).
    StatusItemID createStatusItem(Pid owner, const StatusItemDescription& description);
    void removeStatusItem(StatusItemID id);
    const StatusItem* statusItem(StatusItemID id) const;
    const StatusItem* statusItemWithWindow(WindowNumber number) const;
    const std::vector<StatusItem>& statusItems() const { return statusItems_; }
    void setLength(StatusItemID id, double length);
    void setVisible(StatusItemID id, bool visible);
    void setAutosaveName(StatusItemID id, std::string name);
    void setButton(StatusItemID id, StatusButton button);
    void setWidthConstraintActive(StatusItemID id, bool active);
    void setContentWidth(StatusItemID id, double width);
    void setGlyph(StatusItemID id, std::string_view glyph);
    // Where the item's child in the accessibility trees stands off its window, and whether it reads as enabled.
    void setItemAXOffset(StatusItemID id, Point offset);
    void setItemAXEnabled(StatusItemID id, bool enabled);
    // Whether the window server reports the item's window visible in its occlusion state: on screen and not
    // marked undrawn. Changes are posted as windowOcclusionDidChange {window}.
    bool isItemDrawn(const StatusItem& item) const;
    void setItemUndrawn(StatusItemID id, bool undrawn);
    // The on-bar items of a display, left to right.
    std::vector<const StatusItem*> itemsLeftToRight(DisplayID id) const;
    double itemSpacing() const { return itemSpacing_; }
    void setItemSpacing(double spacing);
    const DefaultsStore& defaults() const { return defaults_; }
    // Writes to a domain; the bar follows changed positions at once. Positions written to the files by others
    // count from when an item next takes its autosave name.
    void setDefault(std::string_view domain, std::string_view key, const nlohmann::json& value);
    void removeDefault(std::string_view domain, std::string_view key);
    // The pixels an item's window shows.
    ItemImage itemWindowImage(StatusItemID id) const;

    // Input (World+Input.cpp).
    void post(Event event, TapLocation location, InputOrigin origin = InputOrigin::synthetic);
    // The events posted straight to a process, the latest kPostedToProcessesKept, oldest first.
    struct PostedEvent {
        Pid pid = 0;
        Event event;
    };
    static constexpr std::size_t kPostedToProcessesKept = 64;
    const std::deque<PostedEvent>& postedToProcesses() const { return postedToProcesses_; }
    // How soon a click counts as the next of a multiple click: the person's setting, 0.5 s unless a scenario
    // says otherwise.
    Duration doubleClickInterval() const { return doubleClickInterval_; }
    void setDoubleClickInterval(Duration interval) { doubleClickInterval_ = interval; }
    void postAfter(Duration delay, Event event, TapLocation location);
    // A tap or monitor, of the process `owner` when one is named.
    TapID addTap(const TapRequest& request, TapHandler handler, std::optional<Pid> owner = std::nullopt);
    void removeTap(TapID tap);
    // Removes every tap and monitor of the process, as when the system lets its ports die.
    void invalidateTaps(Pid owner);
    void setTapEnabled(TapID tap, bool enabled) { events_.setTapEnabled(tap, enabled); }
    std::optional<bool> isTapEnabled(TapID tap) const { return events_.isTapEnabled(tap); }
    // Every tap and monitor, oldest first, with the process that made it when one did.
    struct TapDescription {
        EventPipeline::TapState state;
        std::optional<Pid> owner;
    };
    std::vector<TapDescription> taps() const;
    Point pointer() const { return pointer_; }
    void warpPointer(Point location) { placePointer(location); }
    void hideCursor() { ++cursorHideCount_; }
    void showCursor();
    bool isCursorVisible() const { return cursorHideCount_ == 0; }
    // Time since the person last gave input of one of the types of the mask (any type with nullopt); since the
    // world began when they never did.
    Duration timeSinceUserInput(std::optional<EventMask> types) const;
    // The status item whose menu is open, if any.
    std::optional<StatusItemID> openMenuItem() const;
    // The person presses and releases a key with `modifiers` held: a combination a process holds as a hot key
    // goes to that process as the hot key's pressed and released events, any other to the frontmost application.
    // The events carry what the key types on the current layout, in capitals with Shift.
    void typeKey(std::uint32_t keyCode, EventFlags modifiers);
    // The person types the text: a key press and release for each character, carrying the character, on the key
    // that types it on the current layout (with Shift for a capital letter), else on key code 0.
    void typeText(std::string_view text);
    // The person's input enters at the HID event tap, as the hardware's does.
    // The person clicks `button` at `location` `count` times in quick succession with `modifiers` held: a press
    // and a release per click, the nth pair with click state n. Clicks of the same button within the
    // double-click interval of the last and a few points from it go on counting.
    void click(Point location, MouseButton button, int count, EventFlags modifiers);
    // The person Command-drags the item's window and lets go at x, level with the item: the pointer goes to the
    // item and presses, then moves to x and drags, then lets go there, each a hand's moment after the last, so
    // that whoever reads the pointer on an event finds it where that event happened.
    static constexpr Duration kHandMoment = std::chrono::milliseconds(100);
    void commandDrag(StatusItemID item, double x);
    // The same drag down off the bar: the person lets go over the desktop below the item, which takes it out of
    // the bar.
    void commandDragOffBar(StatusItemID item);
    // The person presses the left button at `from` with `modifiers` held, moves in `steps` even drags to `to` and
    // lets go there, each a hand's moment after the last. The events carry no window: each goes where the pointer
    // is, so a Command-press on a movable item still picks it up.
    void dragPointer(Point from, Point to, int steps, EventFlags modifiers);
    // The person's hands are still and what they did has passed every tap on its way: no drag is under way and
    // no event is in transit (see EventPipeline::isIdle).
    bool isInputSettled() const { return handMovesPending_ == 0 && events_.isIdle(); }
    // The person moves the mouse to `location`: a mouse-moved event, with the modifier keys held.
    void moveMouse(Point location);
    // The person scrolls by `deltaX`, `deltaY` at the pointer, with fractions as a trackpad gives them: a scroll-wheel
    // event whose point deltas are the distance as given and whose line deltas are its whole lines within 32 bits
    // (a line of the simulated Mac is one point). Throws std::invalid_argument for a distance that is not finite.
    void scroll(double deltaX, double deltaY);
    // What the person holds down: modifier keys and mouse buttons 0 to 31. Every event-source state reads the same
    // hands, and synthetic events never change them. Holding posts nothing. The person's own press of a button
    // holds it until their release of it, which also lets go of a button held here, as a real hand would.
    void hold(EventFlags modifiers) { heldModifiers_ = heldModifiers_ | modifiers; }
    void release(EventFlags modifiers);
    void holdButton(std::uint32_t button) { heldButtons_ |= buttonBit(button); }
    void releaseButton(std::uint32_t button) { heldButtons_ &= ~buttonBit(button); }
    void releaseEverything();
    EventFlags heldModifiers() const { return heldModifiers_; }
    // False for a button number outside 0 to 31.
    bool isButtonHeld(std::uint32_t button) const { return (heldButtons_ & buttonBit(button)) != 0; }
    static constexpr std::uint32_t kMouseButtonCount = 32;

    // Hot keys (World+Input.cpp). A combination is held by one process at a time; a process's hot keys end
    // with it.
    HotKeyRegistration registerHotKey(Pid owner, HotKeyCombination combination, EventHotKeyID id,
                                      HotKeyHandler handler);
    OSStatus unregisterHotKey(Pid owner, EventHotKeyRef reference);

    // The keyboard: the current ASCII-capable layout (the U.S. one at first) and the system's own shortcuts,
    // each a key code with Carbon modifier masks, all switched on (none at first).
    KeyboardLayout keyboardLayout() const { return keyboardLayout_; }
    void setKeyboardLayout(KeyboardLayout layout) { keyboardLayout_ = layout; }
    const std::vector<HotKeyCombination>& symbolicHotKeys() const { return symbolicHotKeys_; }
    void setSymbolicHotKeys(std::vector<HotKeyCombination> hotKeys) { symbolicHotKeys_ = std::move(hotKeys); }

    // Screen capture (World+Capture.cpp). Whether the person has allowed screen capture; allowed at first.
    // Screen capture is kept by bundle identifier, as the system keeps it across launches; an application the
    // person has not decided about gets the answer for everyone (allowed at first), which the first form sets
    // and which forgets every decision about one application.
    bool isScreenCaptureAllowed(std::optional<Pid> asking) const;
    void setScreenCaptureAllowed(bool allowed);
    void setScreenCaptureAllowed(const std::string& bundleIdentifier, bool allowed);
    // The displays and windows a capture may show. None while capture is not allowed: the request then
    // prompts the person instead.
    std::optional<CaptureContent> shareableContent(const CaptureContentQuery& query,
                                                   std::optional<Pid> asking = std::nullopt);
    // The pixels the request shows; none when its display is gone or its size is not a usable one.
    std::optional<ItemImage> screenshot(const CaptureRequest& request);
    struct CaptureStreamStart {
        CaptureStreamID stream = 0;
        std::vector<CaptureStreamStep> steps;
        ItemImage frame;  // the pixels of every sample that carries some
    };
    // Starts a stream that plays the stream script; none where a screenshot of the request would be none.
    std::optional<CaptureStreamStart> startCaptureStream(const CaptureRequest& request);
    // False for a stream that is not running.
    bool stopCaptureStream(CaptureStreamID stream);
    std::size_t runningCaptureStreams() const { return runningStreams_.size(); }
    // What every stream started from now on does; one complete frame at first.
    void setCaptureStreamScript(std::vector<CaptureStreamStep> script) { streamScript_ = std::move(script); }
    bool preflightScreenCapture(std::optional<Pid> asking = std::nullopt);
    const CaptureCounters& captureCounters() const { return captureCounters_; }
    // Every screenshot and stream request, in order.
    const std::vector<CaptureRequest>& captureRequests() const { return captureRequests_; }

    // Accessibility (World+Accessibility.cpp); the trees themselves are worked out by AccessibilityTree.
    const AccessibilityState& accessibility() const { return accessibility_; }
    // What a process writes to an element or has it do; the interface's error code (invalidUIElement for an
    // element that does not exist).
    AXErrorCode setAccessibilityAttribute(const AccessibilityElement& element, std::string_view name,
                                          const AccessibilityValue& value);
    AXErrorCode performAccessibilityAction(const AccessibilityElement& element, std::string_view action);
    // Gives an element an attribute of any kind, or one without a value (none); replaces one of the name.
    void plantAccessibilityAttribute(const AccessibilityElement& element, std::string name,
                                     std::optional<AccessibilityValue> value, bool settable = false);
    // Tells the observers of the element's application (see WorldNotification.h).
    void postAccessibilityNotification(const AccessibilityElement& element, std::string_view name,
                                       const AccessibilityValue& info = AccessibilityValue::Dictionary{});
    // Trust is kept by bundle identifier, as the system keeps it across launches.
    void setAccessibilityTrusted(const std::string& bundleIdentifier, bool trusted);
    // What applications posted of their own accessibility objects, in order.
    void postApplicationAccessibilityNotification(ApplicationAccessibilityNotification notification);
    const std::vector<ApplicationAccessibilityNotification>& applicationAccessibilityNotifications() const {
        return applicationAccessibilityNotifications_;
    }
    // Whether the process may use the interface; when it may not and `prompt` is set, the user is asked.
    bool checkAccessibilityTrust(Pid pid, bool prompt);
    int accessibilityPromptCount(const std::string& bundleIdentifier) const;

    // Notifications and faults.
    using ObserverId = std::uint64_t;
    ObserverId observe(std::function<void(const WorldNotification&)> observer);
    void unobserve(ObserverId id);
    FaultPlan& faults() { return faults_; }

private:
    struct OpenMenu {
        StatusItemID item;
        WindowNumber window;
    };

    // World+Displays.cpp
    void addDisplayWindows(const Display& display);
    // The pointer is now there, told as pointerDidMove when it moved.
    void placePointer(Point location);
    // Takes the window out of the window server, told as windowDidClose.
    void removeWindow(WindowNumber number);
    void removeDisplayWindows(DisplayID id);
    void addWallpaperWindows(Pid dock);
    void addWallpaperWindow(Pid dock, const Display& target);
    std::string makeDisplayUUID(DisplayID id) const;
    Display* mutableDisplay(DisplayID id);
    // Brings display-bound windows in line with the displays' frames and current Spaces.
    void syncWindowsWithDisplays();

    // World+Processes.cpp
    Process* mutableProcess(Pid pid);
    Pid allocatePid(const ApplicationDescription& description);

    // World+StatusBar.cpp
    StatusItem* mutableItem(StatusItemID id);
    std::string nextDefaultAutosaveName(Pid owner) const;
    Rect windowBounds(const StatusItem& item, Rect slot) const;
    const std::string& domainOf(const StatusItem& item) const;
    // What the bar keeps for the item under its autosave name: its position and whether it is visible.
    void readStoredKeys(StatusItem& item) const;
    void refreshStoredPositions(std::string_view domain);
    void storePosition(const StatusItem& item, double position);
    double itemWidth(const StatusItem& item) const;
    std::vector<StatusItem*> barOrder();
    // The bar's order with a null entry where the held item's room stands, if it has one.
    std::vector<StatusItem*> barOrderWithHeldRoom();
    void relayout();
    // Takes the item off the bar, leaving its stored keys as they are.
    void dropStatusItem(StatusItemID id);
    // The items the process made and those Control Center shows for it, in the order they were made.
    std::vector<StatusItem> statusItemsOf(Pid pid) const;
    // Launches the application and makes again the items that its earlier process `previous` had.
    Pid launchWithItems(const ApplicationDescription& description, const std::vector<StatusItem>& items, Pid previous);
    void parkItemWindow(StatusItem& item, bool hasBar);
    // `row` holds the bar's movable items left to right, without the dropped one, which lands between `left`
    // and `right` (either may be missing at an end of the row).
    void rewritePositionAfterDrop(const StatusItem& dropped, const StatusItem* left, const StatusItem* right,
                                  std::vector<const StatusItem*> row);

    // World+Windows.cpp
    const Display* displayHolding(const Rect& bounds) const;
    // An event for one of the process's own windows, or a key it is handed, goes to its receiver: false when it
    // has none, or the event is neither.
    bool handToOwnWindow(Pid pid, const Event& event);
    // A press in one of a process's own windows: the window comes to the front of its level, its application
    // becomes active unless the window prevents that, and the drag that follows stays with the window until the
    // release.
    void pressOwnWindow(const Window& window);
    // The own window last handed the mouse is told the pointer left it, unless `under` is that window.
    void leavePointerWindowUnlessUnder(const Window* under);
    // The process's windows that move to the active Space (collectionBehaviors::moveToActiveSpace) go to the
    // current Space of their display, as the process becomes active.
    void bringWindowsToActiveSpace(Pid pid);

    // World+Input.cpp
    // The person's key press and release, carrying what the key types.
    void pressKey(std::uint32_t keyCode, EventFlags modifiers, const std::string& typed);
    // The hands as the person's press or release leaves them: the hardware's button state changes before any tap
    // sees the event.
    void followHands(const Event& event);
    static std::uint32_t buttonBit(std::uint32_t button) { return button < kMouseButtonCount ? 1u << button : 0; }
    std::optional<Pid> route(Event& event);
    EventPipeline::Reception reception(Pid pid) const;
    // The behaviour of the application that made the item.
    OwnerBehaviour ownerBehaviour(const StatusItem& item) const;
    void deliver(Pid pid, const Event& event);
    const Window* targetWindow(const Event& event) const;
    // The own window a press went down in, for the drags and the release that follow it.
    const Window* grabbedWindow(const Event& event) const;
    // The hot key a key event types, if a process holds it.
    const HotKeyTable::Registration* hotKeyTyped(const Event& event) const;
    void pressItem(const StatusItem& item, const Event& event, bool closedItsMenu);
    // A press that neither drags nor closes the item's menu: opens the menu, or hands the press to the owner.
    void clickItem(const StatusItem& item, const Event& press);
    // A release over an item without a menu is handed to its owner.
    void releaseOverItem(const Event& release);
    // Whether the item's window still covers the point. The receiving application hit-tests an event within the
    // window it was routed to: one routed to an item's window that has since moved or shrunk away from the point
    // reaches no button.
    bool coversPoint(const StatusItem& item, Point location) const;
    // A Command-press at `location` picks the item up; its room opens where the pointer is, as a drag moves it.
    void lift(StatusItemID id, Point location);
    // The movable items in the bar but `moving`, left to right, and the two a release at `location` lands between
    // (each item's middle decides, where it stands now); either may be missing at an end of the row.
    struct DropPlace {
        std::vector<const StatusItem*> row;
        const StatusItem* left = nullptr;
        const StatusItem* right = nullptr;
    };
    DropPlace dropPlace(StatusItemID moving, const Display& bar, Point location) const;
    // The held item's room goes where a release at `location` would land it, the item drawn under the pointer
    // when a drag put it there; none off the bar.
    void placeHeldRoom(StatusItemID held, Point location, bool dragged);
    // Whether the item is the held one, drawn where a drag holds it.
    bool isDrawnUnderDrag(const StatusItem& item) const;
    // Draws the held item under the drag's pointer, frontmost of the bar's `stacking`.
    void drawHeldItemUnderDrag(const Display& bar, std::vector<WindowNumber>& stacking);
    // The person's Command-drag of the item to `end`, where they let go.
    void handDrag(StatusItemID item, Point end);
    // The person's hand posts a left-button event at `location`, moving the pointer there; aimed at `window` when
    // given one. `handLater` does it `moments` hand's moments from now.
    void handAt(EventType type, Point location, EventFlags flags, std::optional<WindowNumber> window);
    void handLater(int moments, EventType type, Point location, EventFlags flags, std::optional<WindowNumber> window);
    void drop(StatusItemID id, Point location);
    const Display* barDisplayUnder(Point location) const;
    void openMenu(const StatusItem& item);
    void closeMenu();
    bool isInsideOpenMenu(Point location) const;

    // World+System.cpp: every process hears that the power-management settings changed.
    void announceSettingsChange();

    // World+Accessibility.cpp
    AXErrorCode setApplicationAttribute(Pid pid, std::string_view name, const AccessibilityValue& value);
    AXErrorCode setWindowAttribute(WindowNumber number, std::string_view name, const AccessibilityValue& value);

    void notify(std::string_view name, nlohmann::json info = nlohmann::json::object());
    // Tells every process both accessibility display options as they are now.
    void notifyAccessibilityDisplayOptions();

    WorldScheduler scheduler_;
    ContinuousInstant start_;

    std::vector<Display> displays_;
    DisplayID nextDisplayId_ = 1;
    DisplayID activeMenuBarDisplay_ = 0;
    SpaceID nextSpaceId_ = 1;

    std::vector<Process> processes_;
    std::set<Pid> endedOwnProcesses_;
    Pid nextPid_;
    Pid windowServerPid_ = 0;
    std::optional<Pid> frontmost_;
    std::vector<Pid> activationOrder_;  // the running applications that were ever active, the latest last
    std::optional<double> unresponsiveNotificationTimeout_;
    WindowStack windows_{[this] { notify(notifications::windowListDidChange); }};

    std::vector<StatusItem> statusItems_;
    StatusItemID nextItemId_ = 1;
    std::uint64_t nextSequence_ = 1;
    double itemSpacing_ = 16;
    DefaultsStore defaults_;
    std::optional<StatusItemID> heldItem_;
    // Where the held item's room stands while the pointer holds it over the bar, as the bar makes way under a
    // drag: left of the item named, or right of every movable item when none is. Once a drag has brought the
    // item over the bar, it is drawn centred under the pointer there, in front of the others, as a Mac draws the
    // item a person drags; after the press alone it waits off screen.
    struct HeldRoom {
        std::optional<StatusItemID> rightNeighbour;
        std::optional<Point> dragPointer;
    };
    std::optional<HeldRoom> heldRoom_;
    // The item the person is dragging off the bar, which their release takes out of it.
    std::optional<StatusItemID> personTakingOut_;
    std::optional<OpenMenu> openMenu_;
    std::map<Pid, WindowEventReceiver> windowEventReceivers_;
    // The own window a press went down in, which takes the drag until the release.
    std::optional<WindowNumber> mouseGrab_;
    std::optional<WindowNumber> keyWindow_;
    // The own window last handed the mouse, until the pointer leaves it.
    std::optional<WindowNumber> pointerWindow_;

    EventPipeline events_;
    Point pointer_;
    int cursorHideCount_ = 0;
    std::map<EventType, ContinuousInstant> lastUserInput_;
    EventFlags heldModifiers_{};
    std::uint32_t heldButtons_ = 0;
    Duration doubleClickInterval_ = std::chrono::milliseconds(500);
    struct LastClick {
        Point location;
        MouseButton button = MouseButton::left;
        ContinuousInstant at;
        int clickState = 0;
    };
    std::optional<LastClick> lastClick_;
    int handMovesPending_ = 0;  // the later moves of a drag under way
    std::deque<PostedEvent> postedToProcesses_;
    HotKeyTable hotKeys_;
    KeyboardLayout keyboardLayout_ = KeyboardLayout::unitedStates;
    std::vector<HotKeyCombination> symbolicHotKeys_;

    bool screenCaptureAllowed_ = true;
    std::map<std::string, bool> screenCaptureDecisions_;
    std::vector<OpenedURL> openedURLs_;
    std::vector<DistributedNotification> distributedNotifications_;
    FocusSettings focus_;
    std::vector<std::string> revealedFiles_;
    std::vector<Pid> beeps_;
    std::optional<std::string> pasteboardText_;
    std::optional<std::string> hardwareModel_;
    std::string systemVersion_ = "26.0";
    std::uint64_t presentationOptions_ = 0;
    bool darkAppearance_ = false;
    bool reduceMotion_ = false;
    bool reduceTransparency_ = false;
    bool missionControlActive_ = false;
    bool displaysAsleep_ = false;
    std::vector<nlohmann::json> powerSources_;
    bool lowPowerMode_ = false;
    std::optional<bool> highPowerMode_ = false;
    ThermalState thermalState_ = ThermalState::nominal;
    bool networkOnline_ = true;
    PolledSystemState polledState_;
    std::map<std::pair<AskedPermission, std::string>, PermissionDecision> permissionDecisions_;
    std::vector<std::pair<AskedPermission, std::string>> permissionPrompts_;
    std::optional<LocationFix> location_ = LocationFix{.latitude = 37.3349, .longitude = -122.009};
    std::vector<Volume> volumes_{Volume{.mountPoint = "/", .name = "Macintosh HD",
                                        .uuid = "7B3F2C1A-5D4E-4F60-8A9B-0C1D2E3F4A5B", .isInternal = true}};
    std::vector<std::string> storeConnections_;
    std::set<Pid> notificationRequesters_;
    std::vector<UserNotification> deliveredNotifications_;
    std::vector<ApplicationAccessibilityNotification> applicationAccessibilityNotifications_;
    std::map<TapID, Pid> tapOwners_;
    std::vector<InstalledApplication> installedApplications_;
    // What an application that has quit had, by its bundle path: it stays installed there.
    struct QuitApplication {
        ApplicationDescription description;
        std::vector<StatusItem> items;
        Pid pid;
    };
    std::map<std::string, QuitApplication, std::less<>> quitApplications_;
    std::optional<OpenSwitches> lastOpenSwitches_;
    std::vector<LaunchAgent> launchAgents_;
    LaunchAgentFolder launchAgentFolder_;
    std::vector<CaptureStreamStep> streamScript_{StreamSample{}};
    std::set<CaptureStreamID> runningStreams_;
    CaptureStreamID nextStream_ = 1;
    CaptureCounters captureCounters_;
    std::vector<CaptureRequest> captureRequests_;

    AccessibilityState accessibility_;

    FaultPlan faults_{[this](const std::vector<std::string>& calls) {
        notify(notifications::faultedCallsDidChange, {{"calls", calls}});
    }};
    std::map<ObserverId, std::function<void(const WorldNotification&)>> observers_;
    ObserverId nextObserver_ = 1;
};

}  // namespace vell::sim
