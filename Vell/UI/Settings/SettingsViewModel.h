#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace vell {

class GeneralSettings;

// What the settings window shows and what its navigation does, over the shared navigation state: the split
// layout with the pane list, or one pane at a time while simple mode is on; the title; Back and Forward through
// the panes in the sidebar's order; the list's picks, which take effect on a later pass of the main loop. Simple
// mode is read afresh on every question, so switching it switches the layout at once. Main thread only.
class SettingsViewModel {
public:
    enum class Layout {
        split,   // the pane list beside the selected pane, with Back and Forward
        single,  // one pane alone: the Simple mode pane, or another with one Back to it
    };

    // The navigation state, the settings and the executor outlive the model; `mainLoop` runs the list's picks.
    SettingsViewModel(AppNavigationState& navigation, const GeneralSettings& general, Executor& mainLoop);

    // Where the pane stands in the sidebar's order, from 0.
    static std::size_t positionInSidebar(SettingsNavigationIdentifier pane);

    Layout layout() const;
    SettingsNavigationIdentifier selection() const { return navigation_.settingsNavigationIdentifier.get(); }
    // The pane the detail shows; none while it shows the Simple mode pane.
    std::optional<SettingsNavigationIdentifier> detailPane() const;
    // The navigation title: the pane's, or "Settings" over the Simple mode pane.
    std::string_view title() const;

    bool canGoBack() const;
    bool canGoForward() const;
    // One pane earlier or later in the sidebar's order, never wrapping; a pending disclosure request stays.
    void goBack();
    void goForward();
    // The single layout's Back: to General, where the Simple mode pane shows.
    void returnToGeneral();

    // A row chosen in the pane list. The selected pane is left alone; any other is selected on a later pass of
    // the main loop, after the list's own update, first withdrawing a pending disclosure request.
    void pick(SettingsNavigationIdentifier pane);

    // A search result chosen, in one step: its disclosure request (none withdraws a pending one), then its pane.
    // The search then empties its query.
    void showResult(SettingsNavigationIdentifier pane, std::optional<SettingsDisclosure> requiredDisclosure);

    // Calls `changed` after each change of the selected pane or of simple mode, while the subscription is held.
    Subscription observe(std::function<void()> changed) const;

private:
    void select(SettingsNavigationIdentifier pane) { navigation_.settingsNavigationIdentifier.set(pane); }

    AppNavigationState& navigation_;
    const GeneralSettings& general_;
    Executor& mainLoop_;
    // Held by the picks not yet run, which do nothing once the model is gone.
    std::shared_ptr<SettingsViewModel*> self_ = std::make_shared<SettingsViewModel*>(this);
};

}  // namespace vell
