/*
 * Connects an overlay panel to the values it follows and turns their changes into work. A wish to
 * show, raised on needsShow, waits out a quiet period, while update flags are handled as they are
 * delivered and emptied on a later turn. The host is held weakly, so its observations start only
 * if it still exists when configureCancellables runs.
 */
#include "Vell/MenuBar/MenuBarOverlayPanel.h"

#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/MenuBarOverlayHost.h"
#include "Vell/MenuBar/MissionControlDetector.h"

namespace vell {

void MenuBarOverlayPanel::configureCancellables() {
    SubscriptionSet cancellables;
    // Lowering needsShow after the show lets a later request count as a change; the false it
    // publishes comes back here and stops at the first check.
    cancellables.add(needsShow.publisher() | debounce(kShowQuietPeriod, RunLoop::main()) | sink([this](bool needed) {
                         if (!needed) return;
                         show();
                         needsShow.set(false);
                     }));
    cancellables.add(updateFlags.publisher() | sink([this](const UpdateFlags& flags) { performUpdates(flags); }));
    if (const auto host = dependencies_.host.lock()) startObservations(*host);
    cancellables_ = std::move(cancellables);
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
    // Without a detector the panel simply does not follow Mission Control.
    if (MissionControlDetector* detector = dependencies_.appearanceManager.missionControlDetector()) {
        observations.add(detector->isActive.publisher() | sink([this](bool active) { setMissionControlActive(active); }));
    }
    observations_ = std::move(observations);
}

void MenuBarOverlayPanel::performUpdates(const UpdateFlags& flags) {
    // Emptying the flags below publishes again and re-enters this method, which ends here.
    if (flags.empty()) return;
    // Cleared in a later turn, so that this delivery is over first.
    RunLoop::main().post([alive = std::weak_ptr(alive_), this] {
        // The posted work can outlive the panel, so alive_ is checked before this is touched.
        if (!alive.expired()) updateFlags.set({});
    });
    // The flags are emptied whether or not this holds, so a request made without a valid menu bar
    // is dropped, not kept for later.
    if (hasValidMenuBar(onScreenWindows(), true) && flags.contains(UpdateFlag::applicationMenuFrame)) {
        updateApplicationMenuFrame();
    }
}

void MenuBarOverlayPanel::updateApplicationMenuFrame() {
    const auto host = dependencies_.host.lock();
    // While the system hides the menu bar, the last measured frame stays in place.
    if (!host || host->isMenuBarHiddenBySystem.get()) return;
    applicationMenuFrame.set(ScreenGeometry::getApplicationMenuFrame(owningScreen_));
}

}  // namespace vell
