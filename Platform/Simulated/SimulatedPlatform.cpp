/*
 * Gives the program one object through which it reaches every facility of the simulated Mac.
 * connectPlatform opens a socket link under this process's identity and builds the platform on it;
 * each accessor then makes its facility on first use and returns the same one from then on. All
 * facilities share one link, wrapped in a FactCachingLink, and one mutex guards their making, so
 * the accessors may be called from several threads.
 */
#include "Platform/Simulated/SimulatedPlatform.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Simulated/Accessibility/SimulatedAccessibility.h"
#include "Platform/Simulated/AppKit/SimulatedPasteboard.h"
#include "Platform/Simulated/AppKit/SimulatedSystemSound.h"
#include "Platform/Simulated/Events/SimulatedCursor.h"
#include "Platform/Simulated/FactCachingLink.h"
#include "Platform/Simulated/Events/SimulatedEventSystem.h"
#include "Platform/Simulated/Events/SimulatedHotKeys.h"
#include "Platform/Simulated/Events/SimulatedKeyboard.h"
#include "Platform/Simulated/Host/SimulatedHost.h"
#include "Platform/Simulated/Intents/SimulatedFocusFilters.h"
#include "Platform/Simulated/Notifications/SimulatedDistributedNotificationCenter.h"
#include "Platform/Simulated/Notifications/SimulatedUserNotificationCenter.h"
#include "Platform/Simulated/ScreenCapture/SimulatedScreenCaptureKit.h"
#include "Platform/Simulated/Screens/SimulatedScreens.h"
#include "Platform/Simulated/StatusBar/SimulatedStatusBar.h"
#include "Platform/Simulated/StatusBar/SimulatedStatusItemDefaults.h"
#include "Platform/Simulated/System/SimulatedAudioHardware.h"
#include "Platform/Simulated/System/SimulatedBluetooth.h"
#include "Platform/Simulated/System/SimulatedCameraHardware.h"
#include "Platform/Simulated/System/SimulatedDynamicStore.h"
#include "Platform/Simulated/System/SimulatedFocusStatusCenter.h"
#include "Platform/Simulated/System/SimulatedLocationServices.h"
#include "Platform/Simulated/System/SimulatedNetworkPaths.h"
#include "Platform/Simulated/System/SimulatedNetworkProxies.h"
#include "Platform/Simulated/System/SimulatedPowerSources.h"
#include "Platform/Simulated/System/SimulatedProcessPowerInfo.h"
#include "Platform/Simulated/System/SimulatedVolumes.h"
#include "Platform/Simulated/System/SimulatedWiFi.h"
#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"
#include "Platform/Simulated/Workspace/SimulatedWorkspace.h"
#include "Simulator/Link/SocketLink.h"
#include "Simulator/Link/SocketPath.h"

namespace vell {

// Holds the facilities made so far; an empty pointer means that nobody has asked for that one yet.
// The fields have the concrete types, since madeOnce deduces from them what to build. A new
// facility needs a field here and an accessor below.
struct SimulatedPlatform::Facilities {
    std::unique_ptr<SimulatedWindowServer> windowServer;
    std::unique_ptr<SimulatedWorkspace> workspace;
    std::unique_ptr<SimulatedAccessibility> accessibility;
    std::unique_ptr<SimulatedEventSystem> events;
    std::unique_ptr<SimulatedHotKeys> hotKeys;
    std::unique_ptr<SimulatedKeyboard> keyboard;
    std::unique_ptr<SimulatedCursor> cursor;
    std::unique_ptr<SimulatedScreens> screens;
    std::unique_ptr<SimulatedScreenCaptureKit> screenCapture;
    std::unique_ptr<SimulatedStatusBar> statusBar;
    std::unique_ptr<SimulatedStatusItemDefaults> statusItemDefaults;
    std::unique_ptr<SimulatedHost> host;
    std::unique_ptr<SimulatedUserNotificationCenter> userNotifications;
    std::unique_ptr<SimulatedDistributedNotificationCenter> distributedNotifications;
    std::unique_ptr<SimulatedFocusFilters> focusFilters;
    std::unique_ptr<SimulatedSystemSound> systemSound;
    std::unique_ptr<SimulatedPasteboard> pasteboard;
    std::unique_ptr<SimulatedPowerSources> powerSources;
    std::unique_ptr<SimulatedDynamicStore> dynamicStore;
    std::unique_ptr<SimulatedProcessPowerInfo> processPowerInfo;
    std::unique_ptr<SimulatedVolumes> volumes;
    std::unique_ptr<SimulatedNetworkPaths> networkPaths;
    std::unique_ptr<SimulatedAudioHardware> audioHardware;
    std::unique_ptr<SimulatedCameraHardware> cameraHardware;
    std::unique_ptr<SimulatedNetworkProxies> networkProxies;
    std::unique_ptr<SimulatedWiFi> wiFi;
    std::unique_ptr<SimulatedBluetooth> bluetooth;
    std::unique_ptr<SimulatedFocusStatusCenter> focusStatusCenter;
    std::unique_ptr<SimulatedLocationServices> locationServices;
};

namespace {

// Builds the facility if its pointer is still empty and returns it. The reference stays valid as
// long as the platform does, because a filled pointer is never replaced. If the constructor
// throws, the pointer stays empty and the next call tries again.
template <class Facility>
Facility& madeOnce(std::mutex& mutex, std::unique_ptr<Facility>& facility, sim::Link& link) {
    // Held during construction as well, so two threads asking at once get the same object. The
    // mutex is not recursive: a facility whose constructor asked the platform for another one
    // would block itself. Constructors that subscribe over the link also make other accessors wait
    // for the reply.
    std::lock_guard lock(mutex);
    if (!facility) facility = std::make_unique<Facility>(link);
    return *facility;
}

// Every executable joins the simulated Mac as the process of its bundle, under its real process identifier, so
// that what the Mac grants a bundle (accessibility trust) reaches it: the application as an agent without a Dock
// icon, the services as background processes that never show as applications.
sim::ProcessIdentity identityFor(ProcessRole role) {
    const Bundle& bundle = Bundle::main();
    // A bundle without an identifier or a name joins with an empty string in its place instead of
    // failing.
    sim::ProcessIdentity identity = sim::ProcessIdentity::current(
        bundle.identifier().value_or(""), bundle.infoString("CFBundleName").value_or(""),
        role == ProcessRole::application ? ActivationPolicy::accessory : ActivationPolicy::prohibited);
    identity.bundlePath = bundle.path().string();
    identity.urlSchemes = bundle.urlSchemes();
    return identity;
}

}  // namespace

// The given link is moved into the wrapper, and the facilities are handed the wrapper alone, so
// their calls all pass through it. The notification centres and the screens keep a reference to it
// and use it in their destructors, so the link must outlive the facilities.
SimulatedPlatform::SimulatedPlatform(std::unique_ptr<sim::Link> link)
    : link_(std::make_unique<FactCachingLink>(std::move(link))), facilities_(std::make_unique<Facilities>()) {}

// Defined here because destroying the facilities needs their complete type, which only this file
// has.
SimulatedPlatform::~SimulatedPlatform() = default;

// The accessors all follow one pattern: the first call pays for the construction, later ones only
// for the lock.
WindowServer& SimulatedPlatform::windowServer() { return madeOnce(mutex_, facilities_->windowServer, *link_); }
Workspace& SimulatedPlatform::workspace() { return madeOnce(mutex_, facilities_->workspace, *link_); }
Accessibility& SimulatedPlatform::accessibility() { return madeOnce(mutex_, facilities_->accessibility, *link_); }
EventSystem& SimulatedPlatform::events() { return madeOnce(mutex_, facilities_->events, *link_); }
HotKeys& SimulatedPlatform::hotKeys() { return madeOnce(mutex_, facilities_->hotKeys, *link_); }
Keyboard& SimulatedPlatform::keyboard() { return madeOnce(mutex_, facilities_->keyboard, *link_); }
Cursor& SimulatedPlatform::cursor() { return madeOnce(mutex_, facilities_->cursor, *link_); }
// The first call registers the push handler and subscribes; changes before that are not announced
// by this object.
Screens& SimulatedPlatform::screens() { return madeOnce(mutex_, facilities_->screens, *link_); }
// Made with the link alone, so completions and stream stops run on the shared worker pool.
ScreenCaptureKit& SimulatedPlatform::screenCapture() { return madeOnce(mutex_, facilities_->screenCapture, *link_); }
StatusBar& SimulatedPlatform::statusBar() { return madeOnce(mutex_, facilities_->statusBar, *link_); }

StatusItemDefaults& SimulatedPlatform::statusItemDefaults() {
    return madeOnce(mutex_, facilities_->statusItemDefaults, *link_);
}

Host& SimulatedPlatform::host() { return madeOnce(mutex_, facilities_->host, *link_); }

// All callers share one centre and therefore one delegate: setting it replaces whatever another
// caller had set. Answers are handled only from the first call on, as the push handler is
// registered by the constructor.
UserNotificationCenter& SimulatedPlatform::userNotifications() {
    return madeOnce(mutex_, facilities_->userNotifications, *link_);
}

// A process that wants to hear notices must call this before they are posted, since the centre
// begins listening when it is made.
DistributedNotificationCenter& SimulatedPlatform::distributedNotifications() {
    return madeOnce(mutex_, facilities_->distributedNotifications, *link_);
}

FocusFilters& SimulatedPlatform::focusFilters() { return madeOnce(mutex_, facilities_->focusFilters, *link_); }

SystemSound& SimulatedPlatform::systemSound() { return madeOnce(mutex_, facilities_->systemSound, *link_); }
Pasteboard& SimulatedPlatform::pasteboard() { return madeOnce(mutex_, facilities_->pasteboard, *link_); }
PowerSources& SimulatedPlatform::powerSources() { return madeOnce(mutex_, facilities_->powerSources, *link_); }
DynamicStore& SimulatedPlatform::dynamicStore() { return madeOnce(mutex_, facilities_->dynamicStore, *link_); }

ProcessPowerInfo& SimulatedPlatform::processPowerInfo() {
    return madeOnce(mutex_, facilities_->processPowerInfo, *link_);
}

Volumes& SimulatedPlatform::volumes() { return madeOnce(mutex_, facilities_->volumes, *link_); }

NetworkPaths& SimulatedPlatform::networkPaths() { return madeOnce(mutex_, facilities_->networkPaths, *link_); }
AudioHardware& SimulatedPlatform::audioHardware() { return madeOnce(mutex_, facilities_->audioHardware, *link_); }
CameraHardware& SimulatedPlatform::cameraHardware() { return madeOnce(mutex_, facilities_->cameraHardware, *link_); }
NetworkProxies& SimulatedPlatform::networkProxies() { return madeOnce(mutex_, facilities_->networkProxies, *link_); }
WiFi& SimulatedPlatform::wiFi() { return madeOnce(mutex_, facilities_->wiFi, *link_); }
Bluetooth& SimulatedPlatform::bluetooth() { return madeOnce(mutex_, facilities_->bluetooth, *link_); }

FocusStatusCenter& SimulatedPlatform::focusStatusCenter() {
    return madeOnce(mutex_, facilities_->focusStatusCenter, *link_);
}

LocationServices& SimulatedPlatform::locationServices() {
    return madeOnce(mutex_, facilities_->locationServices, *link_);
}

std::unique_ptr<Platform> connectPlatform(ProcessRole role) {
    // The identity is complete before the connection is made, as the link takes it while
    // connecting. Each call opens a link of its own with a separate set of facilities, so a
    // process that wants shared facilities must keep and pass on the one platform.
    return std::make_unique<SimulatedPlatform>(
        sim::SocketLink::connect(sim::simulatorSocketPath(), &RunLoop::main(), identityFor(role)));
}

}  // namespace vell
