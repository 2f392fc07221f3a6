#pragma once

// The names of the simulator's calls, "<group>.<call>", as both sides of the protocol spell them. Each is a
// character array, so that it keys the service's table and names a call on the link alike.
namespace vell::sim::callNames {

// The kinds of the messages the simulated Mac pushes to a session without being asked.
namespace pushes {
// The system asks the session's process to quit.
inline constexpr char quitRequest[] = "quitRequest";
// Another process sends the session's process an Apple event (a URL to open, a reopen).
inline constexpr char appleEvent[] = "appleEvent";
// The person clicked or dismissed one of the session's user notifications.
inline constexpr char notificationResponse[] = "notificationResponse";
// The window server hands an event to one of the session's process's windows.
inline constexpr char windowEvent[] = "windowEvent";
// The system performs the session's process's Focus filter: "profile", {id, name} or null.
inline constexpr char focusFilter[] = "focusFilter";
}  // namespace pushes

// The connection introduces itself.
namespace session {
inline constexpr char hello[] = "session.hello";
}  // namespace session

// The window server's windows, displays and Spaces.
namespace windowServer {
inline constexpr char activeDisplays[] = "windowServer.activeDisplays";
inline constexpr char activeMenuBarDisplayIdentifier[] = "windowServer.activeMenuBarDisplayIdentifier";
inline constexpr char activeSpace[] = "windowServer.activeSpace";
inline constexpr char connectionProperty[] = "windowServer.connectionProperty";
inline constexpr char copyManagedDisplaySpaces[] = "windowServer.copyManagedDisplaySpaces";
inline constexpr char copySpacesForWindows[] = "windowServer.copySpacesForWindows";
inline constexpr char displayBounds[] = "windowServer.displayBounds";
inline constexpr char displayUUID[] = "windowServer.displayUUID";
inline constexpr char displayIsInMirrorSet[] = "windowServer.displayIsInMirrorSet";
inline constexpr char isAppUnresponsive[] = "windowServer.isAppUnresponsive";
inline constexpr char mainDisplay[] = "windowServer.mainDisplay";
inline constexpr char managedDisplayCurrentSpace[] = "windowServer.managedDisplayCurrentSpace";
inline constexpr char onScreenWindowCount[] = "windowServer.onScreenWindowCount";
inline constexpr char onScreenWindowList[] = "windowServer.onScreenWindowList";
inline constexpr char processForPID[] = "windowServer.processForPID";
inline constexpr char processMenuBarWindowList[] = "windowServer.processMenuBarWindowList";
inline constexpr char screenRectForWindow[] = "windowServer.screenRectForWindow";
inline constexpr char setAppIsUnresponsiveNotificationTimeout[] =
    "windowServer.setAppIsUnresponsiveNotificationTimeout";
inline constexpr char setConnectionProperty[] = "windowServer.setConnectionProperty";
inline constexpr char windowCount[] = "windowServer.windowCount";
inline constexpr char windowDescriptions[] = "windowServer.windowDescriptions";
inline constexpr char windowLevel[] = "windowServer.windowLevel";
inline constexpr char windowListImage[] = "windowServer.windowListImage";
inline constexpr char spaceType[] = "windowServer.spaceType";
inline constexpr char orderInWindow[] = "windowServer.orderInWindow";
inline constexpr char orderOutWindow[] = "windowServer.orderOutWindow";
inline constexpr char setWindowBounds[] = "windowServer.setWindowBounds";
// The pixels one of the caller's windows shows from now on.
inline constexpr char setWindowImage[] = "windowServer.setWindowImage";
inline constexpr char updateWindowImage[] = "windowServer.updateWindowImage";
inline constexpr char setWindowTitle[] = "windowServer.setWindowTitle";
// {window, level}: one of the caller's windows stacks at another level.
inline constexpr char setWindowLevel[] = "windowServer.setWindowLevel";
// {window, alpha}: how opaque one of the caller's windows is drawn, from 0 to 1.
inline constexpr char setWindowAlpha[] = "windowServer.setWindowAlpha";
// {window, hasShadow}: whether one of the caller's windows is drawn with its edge and shadow.
inline constexpr char setWindowHasShadow[] = "windowServer.setWindowHasShadow";
// {window, radius}: how far, in points, what lies behind one of the caller's windows is blurred.
inline constexpr char setWindowBackgroundBlurRadius[] = "windowServer.setWindowBackgroundBlurRadius";
// One of the caller's windows becomes the key window.
inline constexpr char makeKeyWindow[] = "windowServer.makeKeyWindow";
}  // namespace windowServer

// The screens as the application sees them.
namespace screens {
inline constexpr char list[] = "screens.list";
// {display}: whether it is the Mac's own panel; false for a display not attached.
inline constexpr char isBuiltIn[] = "screens.isBuiltIn";
}  // namespace screens

// The running applications.
namespace workspace {
inline constexpr char activate[] = "workspace.activate";
inline constexpr char activateSelf[] = "workspace.activateSelf";
inline constexpr char activationPolicy[] = "workspace.activationPolicy";
inline constexpr char deactivate[] = "workspace.deactivate";
inline constexpr char menuBarOwner[] = "workspace.menuBarOwner";
inline constexpr char setMainMenuHidden[] = "workspace.setMainMenuHidden";
inline constexpr char application[] = "workspace.application";
// Whether a process the simulated Mac ran itself is alive (true) or ended (false); null for any other number.
inline constexpr char processLiveness[] = "workspace.processLiveness";
// The short command name of a process the simulated Mac runs or knows of; null for any other number.
inline constexpr char processName[] = "workspace.processName";
// The system's presentation options, a whole number of NSApplicationPresentationOptions bits.
inline constexpr char presentationOptions[] = "workspace.presentationOptions";
inline constexpr char frontmost[] = "workspace.frontmost";
inline constexpr char openURL[] = "workspace.openURL";
inline constexpr char revealFiles[] = "workspace.revealFiles";
inline constexpr char terminate[] = "workspace.terminate";
inline constexpr char requestTermination[] = "workspace.requestTermination";
// {path, activates, addsToRecentItems, createsNewApplicationInstance, promptsUserIfNeeded}: opens the application
// installed at the bundle path; its process identifier; fails where none is installed.
inline constexpr char openApplication[] = "workspace.openApplication";
inline constexpr char forceTerminate[] = "workspace.forceTerminate";
inline constexpr char applicationPath[] = "workspace.applicationPath";
inline constexpr char bundleName[] = "workspace.bundleName";
inline constexpr char fileExists[] = "workspace.fileExists";
inline constexpr char iconForFile[] = "workspace.iconForFile";
inline constexpr char runningApplications[] = "workspace.runningApplications";
inline constexpr char setActivationPolicy[] = "workspace.setActivationPolicy";
// The team identifier a running process's code is signed with (null when none); fails for no running process.
inline constexpr char signingInformation[] = "workspace.signingInformation";
// The URL schemes a running application registers, in lower case.
inline constexpr char urlSchemes[] = "workspace.urlSchemes";
}  // namespace workspace

// What the Mac tells about itself.
namespace host {
inline constexpr char info[] = "host.info";
// The system appearance alone, which changes only with "AppleInterfaceThemeChangedNotification".
inline constexpr char appearance[] = "host.appearance";
// The short command names of every process the Mac runs, background ones included, as its process table has them.
inline constexpr char processTable[] = "host.processTable";
}  // namespace host

// The system state: power sources, the system-configuration store and the process information's power and
// thermal state.
namespace system {
// Every power source's description, in list order.
inline constexpr char powerSources[] = "system.powerSources";
// The caller installs a power-source notification source (the changes reach every subscribed process).
inline constexpr char createPowerSourceNotification[] = "system.createPowerSourceNotification";
// {lowPowerMode, thermalState}.
inline constexpr char processPower[] = "system.processPower";
// {name}: the caller opens a named connection to the store.
inline constexpr char createStore[] = "system.createStore";
// {keys}: the caller's connection watches the keys from now on.
inline constexpr char watchStoreKeys[] = "system.watchStoreKeys";
// {key}: the value the store holds under the key, null for none.
inline constexpr char copyStoreValue[] = "system.copyStoreValue";
// The mount points of the volumes that are not hidden, in mount order.
inline constexpr char mountedVolumes[] = "system.mountedVolumes";
// {mountPoint}: {name, uuid, internal, removable, ejectable, local}, null for a value the volume does not tell;
// an error for no volume mounted there.
inline constexpr char volumeResourceValues[] = "system.volumeResourceValues";
// The reachability flags of 0.0.0.0: 2 (reachable) while the Mac is online, else 0.
inline constexpr char reachabilityFlags[] = "system.reachabilityFlags";
// {satisfied}: the network path now.
inline constexpr char networkPath[] = "system.networkPath";
// Core Audio: the default output device (0 for none); {object}: its name; the device list's size in bytes, and
// {size}: the list; {device}: its input streams' list size, and {device, size}: the list; {stream}: 1 while active.
inline constexpr char audioDefaultOutputDevice[] = "system.audioDefaultOutputDevice";
inline constexpr char audioObjectName[] = "system.audioObjectName";
inline constexpr char audioDeviceListSize[] = "system.audioDeviceListSize";
inline constexpr char audioDeviceList[] = "system.audioDeviceList";
inline constexpr char audioInputStreamListSize[] = "system.audioInputStreamListSize";
inline constexpr char audioInputStreamList[] = "system.audioInputStreamList";
inline constexpr char audioStreamIsActive[] = "system.audioStreamIsActive";
// Core Media I/O: the camera list's size in bytes, {size}: the list, {device}: 1 while some process runs it.
inline constexpr char cameraDeviceListSize[] = "system.cameraDeviceListSize";
inline constexpr char cameraDeviceList[] = "system.cameraDeviceList";
inline constexpr char cameraIsRunningSomewhere[] = "system.cameraIsRunningSomewhere";
// CFNetwork's system proxy settings.
inline constexpr char proxySettings[] = "system.proxySettings";
// The Wi-Fi interface, {ssid} with null for no network; null for no interface.
inline constexpr char wifiInterface[] = "system.wifiInterface";
// The paired Bluetooth devices, [{name, connected}] in pairing order.
inline constexpr char bluetoothPairedDevices[] = "system.bluetoothPairedDevices";
// The caller's Focus status authorization (0 not determined, 2 denied, 3 authorized), and {isFocused} for an
// authorized caller, null for any other.
inline constexpr char focusAuthorization[] = "system.focusAuthorization";
inline constexpr char focusStatus[] = "system.focusStatus";
// {permission}: the caller asks the person ("focusStatus" or "location"), unless decided; the status now.
inline constexpr char requestAuthorization[] = "system.requestAuthorization";
// The caller's location authorization, and for an authorized caller {latitude, longitude}, null while the Mac
// cannot be located; an error for any other caller.
inline constexpr char locationAuthorization[] = "system.locationAuthorization";
inline constexpr char location[] = "system.location";
}  // namespace system

// The caller's user notifications.
namespace userNotifications {
inline constexpr char requestAuthorization[] = "userNotifications.requestAuthorization";
inline constexpr char add[] = "userNotifications.add";
inline constexpr char delivered[] = "userNotifications.delivered";
inline constexpr char removeDelivered[] = "userNotifications.removeDelivered";
}  // namespace userNotifications

// Notices every process may hear: a post with "name" and "userInfo" (an object).
namespace distributedNotifications {
inline constexpr char post[] = "distributedNotifications.post";
}  // namespace distributedNotifications

// The alert sound, played by the caller.
namespace sound {
inline constexpr char beep[] = "sound.beep";
}  // namespace sound

// The general pasteboard, one for every process: "clear" empties it, "setString" puts "text" on it, "string"
// answers the text it holds (null for none).
namespace pasteboard {
inline constexpr char clear[] = "pasteboard.clear";
inline constexpr char setString[] = "pasteboard.setString";
inline constexpr char string[] = "pasteboard.string";
}  // namespace pasteboard

// Pushes of workspace, screen and status-bar notifications to the session.
namespace notifications {
inline constexpr char subscribe[] = "notifications.subscribe";
}  // namespace notifications

// The Focus filter the caller publishes to the Focus settings.
namespace intents {
// The caller offers its filter; the Mac performs it for the caller from now on.
inline constexpr char registerFocusFilter[] = "intents.registerFocusFilter";
// The caller's filter in the Focus that is on: {profile: {id, name} or null}; refused while none holds it.
inline constexpr char currentFocusFilter[] = "intents.currentFocusFilter";
}  // namespace intents

// The caller's own status items and their stored keys.
namespace statusBar {
inline constexpr char createItem[] = "statusBar.createItem";
inline constexpr char item[] = "statusBar.item";
inline constexpr char readDefault[] = "statusBar.readDefault";
inline constexpr char removeItem[] = "statusBar.removeItem";
inline constexpr char setAutosaveName[] = "statusBar.setAutosaveName";
inline constexpr char setButton[] = "statusBar.setButton";
inline constexpr char setContentWidth[] = "statusBar.setContentWidth";
inline constexpr char setLength[] = "statusBar.setLength";
inline constexpr char setVisible[] = "statusBar.setVisible";
inline constexpr char setWidthConstraint[] = "statusBar.setWidthConstraint";
inline constexpr char thickness[] = "statusBar.thickness";
inline constexpr char writeDefault[] = "statusBar.writeDefault";
}  // namespace statusBar

// Posting events and tapping them.
namespace events {
inline constexpr char addMonitor[] = "events.addMonitor";
inline constexpr char buttonState[] = "events.buttonState";
inline constexpr char createSource[] = "events.createSource";
inline constexpr char createEvent[] = "events.createEvent";
inline constexpr char flagsState[] = "events.flagsState";
inline constexpr char createTap[] = "events.createTap";
inline constexpr char doubleClickInterval[] = "events.doubleClickInterval";
inline constexpr char isTapEnabled[] = "events.isTapEnabled";
inline constexpr char post[] = "events.post";
inline constexpr char removeTap[] = "events.removeTap";
inline constexpr char secondsSinceLastEventType[] = "events.secondsSinceLastEventType";
inline constexpr char setTapEnabled[] = "events.setTapEnabled";
inline constexpr char tapVerdict[] = "events.tapVerdict";
}  // namespace events

// The process's global hot keys.
namespace hotKeys {
inline constexpr char registerHotKey[] = "hotKeys.register";
inline constexpr char unregisterHotKey[] = "hotKeys.unregister";
}  // namespace hotKeys

// The keyboard layout and the system's own shortcuts.
namespace keyboard {
// What a key types on the current ASCII-capable layout, or null when there is no layout or it types nothing.
inline constexpr char layoutCharacter[] = "keyboard.layoutCharacter";
inline constexpr char symbolicHotKeys[] = "keyboard.symbolicHotKeys";
}  // namespace keyboard

// The pointer.
namespace cursor {
inline constexpr char hide[] = "cursor.hide";
inline constexpr char isVisible[] = "cursor.isVisible";
inline constexpr char location[] = "cursor.location";
inline constexpr char show[] = "cursor.show";
inline constexpr char warp[] = "cursor.warp";
}  // namespace cursor

// Screen capture.
namespace capture {
inline constexpr char addStreamOutput[] = "capture.addStreamOutput";
inline constexpr char preflight[] = "capture.preflight";
inline constexpr char screenshot[] = "capture.screenshot";
inline constexpr char shareableContent[] = "capture.shareableContent";
inline constexpr char startStream[] = "capture.startStream";
inline constexpr char stopStream[] = "capture.stopStream";
}  // namespace capture

// The accessibility interface.
namespace accessibility {
inline constexpr char postApplicationNotification[] = "accessibility.postApplicationNotification";
inline constexpr char actionDescription[] = "accessibility.actionDescription";
inline constexpr char actionNames[] = "accessibility.actionNames";
inline constexpr char addNotification[] = "accessibility.addNotification";
inline constexpr char attributeNames[] = "accessibility.attributeNames";
inline constexpr char attributeValue[] = "accessibility.attributeValue";
inline constexpr char attributeValueCount[] = "accessibility.attributeValueCount";
inline constexpr char attributeValues[] = "accessibility.attributeValues";
inline constexpr char createObserver[] = "accessibility.createObserver";
inline constexpr char elementAtPosition[] = "accessibility.elementAtPosition";
inline constexpr char isAttributeSettable[] = "accessibility.isAttributeSettable";
inline constexpr char isProcessTrusted[] = "accessibility.isProcessTrusted";
inline constexpr char multipleAttributeValues[] = "accessibility.multipleAttributeValues";
inline constexpr char parameterizedAttributeNames[] = "accessibility.parameterizedAttributeNames";
inline constexpr char parameterizedAttributeValue[] = "accessibility.parameterizedAttributeValue";
inline constexpr char performAction[] = "accessibility.performAction";
inline constexpr char pid[] = "accessibility.pid";
inline constexpr char removeNotification[] = "accessibility.removeNotification";
inline constexpr char removeObserver[] = "accessibility.removeObserver";
inline constexpr char setAttributeValue[] = "accessibility.setAttributeValue";
inline constexpr char setMessagingTimeout[] = "accessibility.setMessagingTimeout";
}  // namespace accessibility

// What vell-sim and the tests do to the Mac: the person's mouse, applications, items, displays, faults, trust.
namespace control {
// The person brings a running application to the front: it becomes frontmost, announced as any activation is.
inline constexpr char activate[] = "control.activate";
inline constexpr char addItem[] = "control.addItem";
// Every process's delivered user notifications, in order.
inline constexpr char deliveredNotifications[] = "control.deliveredNotifications";
// Every distributed notification posted, in order: "name", "userInfo", "pid".
inline constexpr char distributedNotifications[] = "control.distributedNotifications";
// Every URL a process opened, in order: "url" and "takenBy" (a bundle identifier, or null).
inline constexpr char openedURLs[] = "control.openedURLs";
// The text on the general pasteboard, or null.
inline constexpr char pasteboard[] = "control.pasteboard";
inline constexpr char openWindow[] = "control.openWindow";
// Every event tap and monitor, oldest first.
inline constexpr char taps[] = "control.taps";
inline constexpr char attachDisplay[] = "control.attachDisplay";
inline constexpr char clearFaults[] = "control.clearFaults";
inline constexpr char click[] = "control.click";
inline constexpr char detachDisplay[] = "control.detachDisplay";
inline constexpr char drag[] = "control.drag";
// The person's left-button drag from one point to another: "from", "to", "steps" (10 unless told), "modifiers".
inline constexpr char dragPointer[] = "control.dragPointer";
// Whether the person's input has settled: no drag under way, nothing on its way through the taps.
inline constexpr char inputSettled[] = "control.inputSettled";
inline constexpr char hold[] = "control.hold";
inline constexpr char injectFault[] = "control.injectFault";
inline constexpr char key[] = "control.key";
inline constexpr char launch[] = "control.launch";
inline constexpr char layout[] = "control.layout";
inline constexpr char memoryPressure[] = "control.memoryPressure";
inline constexpr char setAppearance[] = "control.setAppearance";
// {energyMode}: "low", "automatic" or "high" (refused on a Mac without a high power mode).
inline constexpr char setEnergyMode[] = "control.setEnergyMode";
// {powerSources}: every power source's description, replacing those there were.
inline constexpr char setPowerSources[] = "control.setPowerSources";
// {thermalState}: "nominal", "fair", "serious" or "critical".
inline constexpr char setThermalState[] = "control.setThermalState";
// Every condition of the system state, by its scenario key.
inline constexpr char systemState[] = "control.systemState";
// {name, uuid?, removable, ejectable, local, internal}: a volume is mounted at "/Volumes/" + name.
inline constexpr char mountVolume[] = "control.mountVolume";
// {name}: the volume of that name is unmounted.
inline constexpr char unmountVolume[] = "control.unmountVolume";
// {name, newName}: the volume of that name takes the new one, and the mount point with it.
inline constexpr char renameVolume[] = "control.renameVolume";
// {name}: the person picks the audio output of that name, or (null) none.
inline constexpr char setAudioOutput[] = "control.setAudioOutput";
// {on}: the microphone, or the camera, is in use or not.
inline constexpr char setMicrophoneInUse[] = "control.setMicrophoneInUse";
inline constexpr char setCameraInUse[] = "control.setCameraInUse";
// {interface}: a VPN up on that interface, or (null) none.
inline constexpr char setVPN[] = "control.setVPN";
// {wifi}: {ssid} (null for no network), or null for no interface.
inline constexpr char setWiFi[] = "control.setWiFi";
// {name, connected}: a device paired, connected or not, or (connected null) no longer paired.
inline constexpr char setBluetoothDevice[] = "control.setBluetoothDevice";
// {location}: {latitude, longitude}, or null while the Mac cannot be located.
inline constexpr char setLocation[] = "control.setLocation";
// {permission, decision, pid or bundleIdentifier}: the person decides what the application may ask.
inline constexpr char decidePermission[] = "control.decidePermission";
// {online}: the Mac's network comes or goes.
inline constexpr char setNetworkOnline[] = "control.setNetworkOnline";
inline constexpr char setReduceMotion[] = "control.setReduceMotion";
inline constexpr char setReduceTransparency[] = "control.setReduceTransparency";
// {active}: Mission Control on screen or not.
inline constexpr char setMissionControl[] = "control.setMissionControl";
inline constexpr char sleepDisplays[] = "control.sleepDisplays";
inline constexpr char wakeDisplays[] = "control.wakeDisplays";
inline constexpr char move[] = "control.move";
// The person opens a running application again (Finder, Dock): a reopen Apple event to it.
inline constexpr char open[] = "control.open";
// A URL opened on the Mac, from a process or from none: a get-URL Apple event to the application registering
// its scheme.
inline constexpr char openURL[] = "control.openURL";
inline constexpr char quit[] = "control.quit";
inline constexpr char respondToNotification[] = "control.respondToNotification";
inline constexpr char relaunch[] = "control.relaunch";
// {label, endRunning}: restarts the application the launch agent's program runs; its process identifier.
inline constexpr char kickstart[] = "control.kickstart";
inline constexpr char release[] = "control.release";
inline constexpr char removeItem[] = "control.removeItem";
inline constexpr char scroll[] = "control.scroll";
inline constexpr char setAXEnabled[] = "control.setAXEnabled";
inline constexpr char setAXOffset[] = "control.setAXOffset";
inline constexpr char setAccessibilityTrusted[] = "control.setAccessibilityTrusted";
inline constexpr char switchSpace[] = "control.switchSpace";
// {display}: the person moves to that display's menu bar; the screen parameters change.
inline constexpr char setActiveMenuBarDisplay[] = "control.setActiveMenuBarDisplay";
// Every display: "display", "uuid", "name", "active" (whether its menu bar is the active one).
inline constexpr char displays[] = "control.displays";
// {display, colour: "#RRGGBB"}: the display's desktop picture is that plain colour from now on.
inline constexpr char setWallpaperColour[] = "control.setWallpaperColour";
// Every Space, by display ("display"?: only that one's): "display", "index", "space", "uuid", "current".
inline constexpr char spaces[] = "control.spaces";
// {on, mode?, filter?: {profile: {id, name} or null}}: the person turns a Focus on, or off.
inline constexpr char setFocus[] = "control.setFocus";
// {name}: a process the Mac does not model posts a distributed notification without information.
inline constexpr char postDistributedNotification[] = "control.postDistributedNotification";
// "display" mirrors "of", or (with "of" null) shows its own picture again.
inline constexpr char setMirror[] = "control.setMirror";
// "options": the system's presentation options from now on.
inline constexpr char setPresentationOptions[] = "control.setPresentationOptions";
inline constexpr char setScreenCaptureAllowed[] = "control.setScreenCaptureAllowed";
inline constexpr char setExtrasMenuBar[] = "control.setExtrasMenuBar";
inline constexpr char setFinishedLaunching[] = "control.setFinishedLaunching";
inline constexpr char setItemUndrawn[] = "control.setItemUndrawn";
inline constexpr char setImage[] = "control.setImage";
inline constexpr char setUnresponsive[] = "control.setUnresponsive";
inline constexpr char invalidateTaps[] = "control.invalidateTaps";
inline constexpr char setOwnerBehaviour[] = "control.setOwnerBehaviour";
inline constexpr char snapshot[] = "control.snapshot";
// The person types text: a key press and release for each character.
inline constexpr char type[] = "control.type";
// Every window of the window server, front to back.
inline constexpr char windows[] = "control.windows";
}  // namespace control

}  // namespace vell::sim::callNames
