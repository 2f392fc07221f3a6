/*
 * Answers what the settings window shows and moves its selection, keeping neither the selected
 * pane nor simple mode itself. Both are read from the shared state at each question, so the
 * answers agree with changes made elsewhere. Moves end in select(), whose change reaches the view
 * through observe(). Only pick() waits for the main loop; the other moves act at once.
 */
#include "Vell/UI/Settings/SettingsViewModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Settings/GeneralSettings.h"

#include <algorithm>

namespace vell {

SettingsViewModel::SettingsViewModel(AppNavigationState& navigation, const GeneralSettings& general,
                                     Executor& mainLoop)
    : navigation_(navigation), general_(general), mainLoop_(mainLoop) {
    requireMainActor();
}

// The first pane gives 0; a pane not in the list would give the list's size, which is no valid
// index.
std::size_t SettingsViewModel::positionInSidebar(SettingsNavigationIdentifier pane) {
    return static_cast<std::size_t>(std::find(kAllSettingsPanes.begin(), kAllSettingsPanes.end(), pane) -
                                    kAllSettingsPanes.begin());
}

SettingsViewModel::Layout SettingsViewModel::layout() const {
    return general_.simpleMode.get() ? Layout::single : Layout::split;
}

std::optional<SettingsNavigationIdentifier> SettingsViewModel::detailPane() const {
    requireMainActor();
    // While simple mode is on, General stands for the Simple mode pane, which has no identifier of
    // its own.
    if (layout() == Layout::single && selection() == SettingsNavigationIdentifier::general) return std::nullopt;
    return selection();
}

std::string_view SettingsViewModel::title() const {
    requireMainActor();
    const auto pane = detailPane();
    return pane ? vell::title(*pane) : std::string_view("Settings");
}

bool SettingsViewModel::canGoBack() const { return positionInSidebar(selection()) > 0; }

// With five panes, positions 0 to 3 can go forward and 4 cannot, since 4 + 1 is not below 5.
bool SettingsViewModel::canGoForward() const { return positionInSidebar(selection()) + 1 < kAllSettingsPanes.size(); }

void SettingsViewModel::goBack() {
    requireMainActor();
    if (canGoBack()) select(kAllSettingsPanes[positionInSidebar(selection()) - 1]);
}

void SettingsViewModel::goForward() {
    requireMainActor();
    if (canGoForward()) select(kAllSettingsPanes[positionInSidebar(selection()) + 1]);
}

void SettingsViewModel::returnToGeneral() {
    requireMainActor();
    select(SettingsNavigationIdentifier::general);
}

void SettingsViewModel::pick(SettingsNavigationIdentifier pane) {
    requireMainActor();
    if (pane == selection()) return;
    // The weak pointer lets a pick outlive the model: once self_ is gone, lock() yields null and
    // the pick does nothing.
    mainLoop_.post([model = std::weak_ptr<SettingsViewModel*>(self_), pane] {
        const auto alive = model.lock();
        if (!alive) return;
        SettingsViewModel& self = **alive;
        auto& disclosure = self.navigation_.requestedSettingsDisclosure;
        // Withdrawn before the selection changes, so whoever reacts to the new pane finds no
        // request left from before.
        if (disclosure.get()) disclosure.set(std::nullopt);
        // Compared again because the selection may have changed while the pick was waiting.
        if (pane != self.selection()) self.select(pane);
    });
}

void SettingsViewModel::showResult(SettingsNavigationIdentifier pane,
                                   std::optional<SettingsDisclosure> requiredDisclosure) {
    requireMainActor();
    // Set before the pane is selected, so the request is already in place when observers of the
    // selection run.
    navigation_.requestedSettingsDisclosure.set(requiredDisclosure);
    select(pane);
}

Subscription SettingsViewModel::observe(std::function<void()> changed) const {
    requireMainActor();
    // Joins both subscriptions into one, so the caller holds or drops them together.
    SubscriptionSet subscriptions;
    subscriptions.add(navigation_.settingsNavigationIdentifier.observe([changed](auto) { changed(); }));
    subscriptions.add(general_.simpleMode.observable().observe([changed](bool) { changed(); }));
    return std::move(subscriptions).asSubscription();
}

}  // namespace vell
