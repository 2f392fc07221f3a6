/*
 * Keeps an overlay panel in step with Spaces, applications, clicks and the host's state. Most
 * events end in one of two observable fields: needsShow, which leads to show() after a quiet
 * period, and updateFlags, which leads to performUpdates. A change of application instead starts a
 * run of repeated menu frame readings that bypass the cache. Delayed work is held by an
 * identifier, where 0 means nothing is pending, so that a newer event can replace it.
 */
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanel.h"

#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/DropFirst.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TimerPublisher.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayHost.h"
#include "Vell/MenuBar/Appearance/MissionControlDetector.h"

#include <algorithm>

namespace vell {

namespace {

// The process of each application the property names after its first change, leaving out none: the first change
// after set-up, and a change to no application, refresh nothing.
Publisher<ProcessID> laterApplications(Publisher<std::optional<RunningApplication>> observed) {
    // The first drop takes the value held at subscription, the second the first change. Both come
    // before the filter, so an empty value counts as well: none, A, none, B passes on only B.
    return observed | dropFirst() | dropFirst() |
           filter([](const std::optional<RunningApplication>& application) { return application.has_value(); }) |
           map([](const std::optional<RunningApplication>& application) { return application->processIdentifier; });
}

}  // namespace

void MenuBarOverlayPanel::configureCancellables() {
    SubscriptionSet cancellables;
    followSpaces(cancellables);
    followApplications(cancellables);
    followClicks(cancellables);
    cancellables.add(timerPublisher(kPeriodicCheckInterval, RunLoop::main(), RunLoopMode::defaultMode) |
                     sink([this](ContinuousInstant) { periodicCheck(); }));
    cancellables.add(needsShow.publisher() | debounce(kShowQuietPeriod, RunLoop::main()) | sink([this](bool needed) {
                         // The false set after showing comes back through the same debounce and
                         // has to stop here.
                         if (!needed) return;
                         show();
                         needsShow.set(false);
                     }));
    cancellables.add(updateFlags.publisher() | sink([this](const UpdateFlags& flags) { performUpdates(flags); }));
    // Without a host, the observations of its state are not started; the other subscriptions still
    // are.
    if (const auto host = dependencies_.host.lock()) startObservations(*host);
    cancellables_ = std::move(cancellables);
}

void MenuBarOverlayPanel::followSpaces(SubscriptionSet& cancellables) {
    if (!dependencies_.workspace) return;
    const Publisher<WorkspaceNotification> spaceChanges =
        dependencies_.workspace->notifications() | filter([](const WorkspaceNotification& notification) {
            return notification.kind == WorkspaceNotificationKind::activeSpaceDidChange;
        });
    // The flag is refreshed at once, while the showing below waits until the changes of Space have
    // gone quiet, so it finds the flag up to date.
    cancellables.add(spaceChanges | sink([this](const WorkspaceNotification&) { refreshIsOnActiveSpace(); }));
    cancellables.add(spaceChanges | debounce(kSpaceChangeQuietPeriod, RunLoop::main()) |
                     sink([this](const WorkspaceNotification&) { activeSpaceDidChange(); }));
}

void MenuBarOverlayPanel::followApplications(SubscriptionSet& cancellables) {
    if (!dependencies_.workspace) return;
    Workspace& workspace = *dependencies_.workspace;
    // One switch can reach both properties. Process numbers 41, 41, 57, 41 give three refreshes,
    // since only neighbouring repeats are dropped.
    cancellables.add(merge(laterApplications(workspace.menuBarOwningApplicationChanges()),
                           laterApplications(workspace.frontmostApplicationChanges())) |
                     removeDuplicates() | sink([this](ProcessID) { refreshApplicationMenuFrame(); }));
}

// Arriving on the active Space, and every release of the mouse while there, asks for an update once they are quiet.
void MenuBarOverlayPanel::followClicks(SubscriptionSet& cancellables) {
    Publisher<std::monostate> arrivals =
        isOnActiveSpace.publisher() | receiveOn(RunLoop::main()) | map([](bool) { return std::monostate{}; });
    const auto host = dependencies_.host.lock();
    if (!host || !host->watchLeftMouseUps) {
        cancellables.add(std::move(arrivals) | debounce(kClickQuietPeriod, RunLoop::main()) |
                         sink([this](std::monostate) { requestUpdate(UpdateFlag::applicationMenuFrame); }));
        return;
    }
    // The watching function is copied into the publisher, so subscribing does not need the host to
    // be held.
    Publisher<std::monostate> releases([watch = host->watchLeftMouseUps](Receiver<std::monostate> receiver) {
        return watch([receiver] { receiver(std::monostate{}); });
    });
    // Releases are filtered before the debounce, so clicks made while the panel is on another
    // Space do not prolong the quiet period. Arrivals and releases share that period: a click
    // right after an arrival leads to one update, not two.
    cancellables.add(merge(std::move(arrivals),
                           std::move(releases) | filter([this](std::monostate) { return isOnActiveSpace.get(); })) |
                     debounce(kClickQuietPeriod, RunLoop::main()) |
                     sink([this](std::monostate) { requestUpdate(UpdateFlag::applicationMenuFrame); }));
}

// Each follows its value from its current one on.
void MenuBarOverlayPanel::startObservations(const MenuBarOverlayHost& host) {
    SubscriptionSet observations;
    observations.add(host.isMenuBarHiddenBySystem.publisher() | sink([this](bool hidden) {
                         cachedIsMenuBarHiddenBySystem = hidden;
                         updateAlphaValue();
                     }));
    observations.add(dependencies_.appearanceManager.effectiveConfiguration.publisher() |
                     sink([this](const MenuBarAppearanceConfigurationV2&) { updateWindowLevel(); }));
    // The appearance manager may have no detector, in which case Mission Control is not followed.
    if (MissionControlDetector* detector = dependencies_.appearanceManager.missionControlDetector()) {
        observations.add(detector->isActive.publisher() | sink([this](bool active) { setMissionControlActive(active); }));
    }
    observations_ = std::move(observations);
}

void MenuBarOverlayPanel::requestUpdate(UpdateFlag flag) {
    // The set is copied, extended and put back whole, because it is the setting of the field that
    // reaches performUpdates; flags already waiting are kept.
    UpdateFlags flags = updateFlags.get();
    flags.insert(flag);
    updateFlags.set(std::move(flags));
}

void MenuBarOverlayPanel::refreshIsOnActiveSpace() {
    requireMainActor();
    const WindowID window = windowNumber();
    // Without a window number there is nothing to ask the window server about, so the panel counts
    // as being on no active Space.
    if (window == 0) {
        isOnActiveSpace.set(false);
        return;
    }
    const std::vector<SpaceID> spaces = dependencies_.bridging.cgsCopySpacesForWindows(window);
    isOnActiveSpace.set(std::ranges::find(spaces, dependencies_.windowServer.getActiveSpace()) != spaces.end());
}

void MenuBarOverlayPanel::activeSpaceDidChange() {
    requireMainActor();
    setMissionControlActive(false);
    needsShow.set(true);
    // Asks for a second showing after a delay, in addition to the one just requested.
    scheduleSpaceSwitchConfirmation();
}

void MenuBarOverlayPanel::scheduleSpaceSwitchConfirmation() {
    requireMainActor();
    // At most one confirmation is pending: a further switch restarts the delay.
    if (spaceSwitchConfirmation_ != 0) RunLoop::main().cancel(spaceSwitchConfirmation_);
    spaceSwitchConfirmation_ = RunLoop::main().postAfter(kSpaceSwitchConfirmationDelay, [this] {
        // The callback has run, so its identifier is forgotten before anything could try to cancel
        // it.
        spaceSwitchConfirmation_ = 0;
        needsShow.set(true);
    });
}

void MenuBarOverlayPanel::periodicCheck() {
    requireMainActor();
    if (isOnActiveSpace.get()) {
        requestUpdate(UpdateFlag::applicationMenuFrame);
    } else if (isStranded()) {
        needsShow.set(true);
    }
}

void MenuBarOverlayPanel::performUpdates(const UpdateFlags& flags) {
    // The clearing posted below is delivered here too; without this exit each clearing would post
    // another.
    if (flags.empty()) return;
    // Cleared in a later turn, so that this delivery is over first.
    laterTurns_.post(RunLoop::main(), [this] { updateFlags.set({}); });
    // A request made while the menu bar is not valid is not kept: the flags are cleared all the
    // same, and a later request has to ask again.
    if (hasValidMenuBar(onScreenWindows(), true) && flags.contains(UpdateFlag::applicationMenuFrame)) {
        updateApplicationMenuFrame();
    }
}

void MenuBarOverlayPanel::updateApplicationMenuFrame() {
    const auto host = dependencies_.host.lock();
    if (!host || host->isMenuBarHiddenBySystem.get()) return;
    // Unlike the polling below, this also publishes a reading without a frame, which clears the
    // earlier one. When the menu bar is hidden or the host gone, the earlier frame stays.
    applicationMenuFrame.set(readApplicationMenuFrame(false));
}

std::optional<Rect> MenuBarOverlayPanel::readApplicationMenuFrame(bool bypassingCache) const {
    // A reader given in the dependencies takes the place of ScreenGeometry for both the updates
    // and the polling.
    if (dependencies_.readApplicationMenuFrame) return dependencies_.readApplicationMenuFrame(owningScreen_, bypassingCache);
    return ScreenGeometry::getApplicationMenuFrame(owningScreen_, bypassingCache);
}

void MenuBarOverlayPanel::cancelApplicationMenuRefresh() {
    if (applicationMenuRefresh_.nextReading != 0) RunLoop::main().cancel(applicationMenuRefresh_.nextReading);
    // Counts and last published frame go as well, so the next run starts with its full number of
    // readings and publishes the first frame it finds.
    applicationMenuRefresh_ = {};
}

void MenuBarOverlayPanel::refreshApplicationMenuFrame() {
    requireMainActor();
    cancelApplicationMenuRefresh();
    // Even with no delay the first reading runs from the run loop, not inside the delivery that
    // asked for it.
    applicationMenuRefresh_.nextReading = RunLoop::main().postAfter(Duration::zero(), [this] { pollApplicationMenuFrame(); });
    if (mainScreenCheck_ != 0) RunLoop::main().cancel(mainScreenCheck_);
    mainScreenCheck_ = RunLoop::main().postAfter(kMainScreenCheckDelay, [this] {
        mainScreenCheck_ = 0;
        const std::optional<Screen> main = dependencies_.screens ? dependencies_.screens->mainScreen() : std::nullopt;
        // Polling starts without waiting for this check and is cut short if the panel's screen
        // turns out not to be the main one; a frame published by then stays.
        if (!main || main->displayID != owningScreen_.displayID) cancelApplicationMenuRefresh();
    });
}

// Readings that find no frame follow one another at once; a frame found waits a reading interval before the next.
void MenuBarOverlayPanel::pollApplicationMenuFrame() {
    ApplicationMenuRefresh& refresh = applicationMenuRefresh_;
    refresh.nextReading = 0;
    while (refresh.readings < kMaxApplicationMenuReadings) {
        ++refresh.readings;
        const std::optional<Rect> frame = readApplicationMenuFrame(true);
        // Goes straight to the next reading without returning to the run loop, yet still uses up
        // one of the allowed readings, which bounds the loop.
        if (!frame) continue;
        if (refresh.published == frame) {
            // Only repeats count, not the reading that published the frame. For the readings none,
            // A, A, B, B: A is published, then counted once; B is published and the count returns
            // to 0, then reaches 1. Polling ends when the count reaches the constant.
            if (++refresh.steadyReadings == kSteadyApplicationMenuReadings) return;
        } else {
            applicationMenuFrame.set(frame);
            refresh.published = frame;
            refresh.steadyReadings = 0;
        }
        // With the readings used up, another turn would find nothing to do, so none is scheduled.
        if (refresh.readings == kMaxApplicationMenuReadings) return;
        refresh.nextReading =
            RunLoop::main().postAfter(kApplicationMenuReadingInterval, [this] { pollApplicationMenuFrame(); });
        return;
    }
}

}  // namespace vell
