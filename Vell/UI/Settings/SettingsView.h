#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Settings/SearchModel.h"
#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/Settings/SettingsViewModel.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vell {

// The settings window's root view, bound to its model: a toolbar with the navigation title and Back and Forward
// ("settingsBackButton", "settingsForwardButton") or, in the single layout, one Back to General
// ("settingsReturnButton"); the sidebar ("settingsSidebarColumn") beside the detail ("settingsDetail"), whose pane
// view is built anew whenever the pane shown changes, by its maker in `panes`. The sidebar holds the search field
// over the pane list ("settingsSidebar") while the query is blank, else over the query's results or, when nothing
// matches, the empty view (SearchViews.h); choosing a result shows its pane, with what it needs disclosed, and
// empties the query. What the model and the query change shows on the next turn of the main loop, once the control
// that changed them (a pane's own "Simple Mode" switch, a result's row) is done with itself
// (AfterControlHandling.h). Main thread only.
class SettingsView final : public QWidget {
public:
    SettingsView(AppNavigationState& navigation, const GeneralSettings& general, Executor& mainLoop,
                 SettingsPaneMakers panes = {}, QWidget* parent = nullptr);

    SettingsViewModel& model() { return model_; }
    SearchModel& searchModel() { return searchModel_; }
    // The toolbar ("settingsToolbar"): atop the view until a window takes it into its title bar.
    QWidget* toolbar() const { return toolbar_; }

private:
    QWidget* makeToolbar();
    QWidget* makeSidebarColumn();
    QListWidget* makeSidebar();
    void showSearchResults();
    void choose(const SearchEntry& entry);
    void update();
    void showDetail();

    SettingsViewModel model_;
    const SettingsPaneMakers panes_;
    SearchModel searchModel_;
    QWidget* toolbar_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QPushButton* returnToGeneral_ = nullptr;
    QWidget* sidebarColumn_ = nullptr;
    QStackedWidget* sidebarContent_ = nullptr;
    QListWidget* sidebar_ = nullptr;
    QWidget* searchResults_ = nullptr;
    QWidget* emptySearch_ = nullptr;
    QWidget* detail_ = nullptr;
    QVBoxLayout* detailLayout_ = nullptr;
    QWidget* pane_ = nullptr;
    // The layout and pane the detail was built for.
    std::optional<std::pair<SettingsViewModel::Layout, std::optional<SettingsNavigationIdentifier>>> shown_;
    ViewUpdateAfterHandling navigationUpdate_{*this, [this] { update(); }};
    ViewUpdateAfterHandling searchResultsUpdate_{*this, [this] { showSearchResults(); }};
    Subscription changes_;
    Subscription searchResultsChanges_;
};

}  // namespace vell
