/*
 * Creates, shows and closes the panels drawn over the menu bar, one per screen, and runs the
 * Mission Control detector beside them. Changes to the configuration, the preview or the screens
 * lead to configureOverlayPanels, which starts from nothing each time, or to removeOverlayPanels,
 * which also stops the detector. The overlayPanels value is the shared state: whether it is empty
 * decides between building and leaving alone. The entry points that change panels require the main
 * actor.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Vell/Foundation/RegisteredWindow.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayHost.h"
#include "Vell/MenuBar/Appearance/MissionControlDetector.h"

namespace vell {

namespace {

// The detector's probe: an invisible point that lets the mouse through, leaves the active application active and
// stands beside full-screen windows, floating over the normal ones.
constexpr OwnWindowTraits kProbeTraits{.level = windowLevels::floating,
                                       .ignoresMouseEvents = true,
                                       .preventsActivation = true,
                                       .collectionBehavior = collectionBehaviors::fullScreenAuxiliary |
                                                             collectionBehaviors::ignoresCycle};

}  // namespace

void MenuBarAppearanceManager::setOverlayHost(std::weak_ptr<const MenuBarOverlayHost> host) {
    requireMainActor();
    // Held weakly, so each use must lock it and cope with a host that is gone.
    overlayHost_ = std::move(host);
}

bool MenuBarAppearanceManager::needsOverlayPanels(const MenuBarAppearanceConfigurationV2& configuration) const {
    const auto host = overlayHost_.lock();
    return host && configuration.needsOverlayPanels(host->host);
}

std::vector<Screen> MenuBarAppearanceManager::overlayScreens() const {
    // Being empty without bridging_ matters to configureOverlayPanels, which dereferences
    // bridging_ only while looping over these screens.
    return bridging_ && environment_.screens ? environment_.screens->screens() : std::vector<Screen>{};
}

void MenuBarAppearanceManager::configureOverlayPanels(const MenuBarAppearanceConfigurationV2& configuration,
                                                      bool force) {
    requireMainActor();
    // Comes before the early returns, so a call that builds nothing still leaves no old panels
    // behind.
    removeOverlayPanels();
    const auto host = overlayHost_.lock();
    if (!host || !host->makeOverlay) return;
    // `force` skips only this test; a host able to make overlays is still required.
    if (!force && !needsOverlayPanels(configuration)) return;
    const std::vector<Screen> screens = overlayScreens();
    std::vector<std::shared_ptr<MenuBarOverlay>> panels;
    for (const Screen& screen : screens) {
        panels.push_back(host->makeOverlay(
            {*this, *bridging_, *environment_.windowServer, overlayHost_, environment_.workspace, environment_.screens},
            screen));
        panels.back()->requestShow();
    }
    overlayPanels.set(std::move(panels));
    if (!screens.empty()) startMissionControlDetection(screens.front());
}

void MenuBarAppearanceManager::startMissionControlDetection(const Screen& firstScreen) {
    if (!missionControlDetector_) return;
    auto probe = std::make_shared<RegisteredWindow>(*environment_.windowServer, "", kProbeTraits);
    // Made transparent before it is ordered front, so the probe never shows. It is handed to the
    // detector before polling starts. On a first screen of 1440 by 900 at the origin, it is one
    // point square at (720, 450).
    probe->setAlphaValue(0);
    missionControlDetector_->probeWindow.set(probe);
    probe->orderFront(makeRect(firstScreen.frame.midX(), firstScreen.frame.midY(), 1, 1));
    missionControlDetector_->configureCancellables();
    missionControlDetector_->startPolling();
}

void MenuBarAppearanceManager::removeOverlayPanels() {
    requireMainActor();
    // Closes the last panel first and reads the list afresh on each pass. A panel leaves the list
    // before it is closed, so code running during close no longer finds it there, while the local
    // pointer keeps it alive.
    while (!overlayPanels.get().empty()) {
        auto panels = overlayPanels.get();
        const std::shared_ptr<MenuBarOverlay> panel = panels.back();
        panels.pop_back();
        overlayPanels.set(std::move(panels));
        panel->close();
    }
    if (missionControlDetector_) missionControlDetector_->stop();
}

// Panels that exist and are still needed are left untouched.
void MenuBarAppearanceManager::reconcileOverlayPanels() {
    if (overlayPanels.get().empty()) {
        configureOverlayPanels(effectiveConfiguration.get(), false);
    } else if (!needsOverlayPanels(effectiveConfiguration.get())) {
        removeOverlayPanels();
    }
}

// While a preview is set, panels are made for it when it needs them and never removed.
void MenuBarAppearanceManager::previewConfigurationDidChange() {
    requireMainActor();
    const auto& preview = previewConfiguration.get();
    if (!preview) {
        if (!needsOverlayPanels(effectiveConfiguration.get())) removeOverlayPanels();
        return;
    }
    // The shape comes from the effective configuration because a preview is a partial
    // configuration and has none.
    const bool previewNeedsPanels = preview->hasShadow || preview->borderOnMenuBar ||
                                    preview->tintKind != MenuBarTintKind::noTint ||
                                    preview->backgroundKind != MenuBarBackgroundKind::none ||
                                    effectiveConfiguration.get().shapeKind != MenuBarShapeKind::noShape;
    // Forced, since the effective configuration may need no panels by itself.
    if (previewNeedsPanels && overlayPanels.get().empty()) configureOverlayPanels(effectiveConfiguration.get(), true);
}

void MenuBarAppearanceManager::screenParametersDidChange() {
    requireMainActor();
    // Panels belong to particular screens, so they are rebuilt rather than adjusted.
    removeOverlayPanels();
    if (!overlayScreens().empty()) configureOverlayPanels(effectiveConfiguration.get(), false);
}

}  // namespace vell
