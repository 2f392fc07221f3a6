#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Settings/SettingsPanes.h"
#include "Vell/UI/Settings/SettingsViewModel.h"

#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace vell {

// The settings window's root view, bound to its model: a toolbar with the navigation title and Back and Forward
// ("settingsBackButton", "settingsForwardButton") or, in the single layout, one Back to General
// ("settingsReturnButton"); the pane list ("settingsSidebar") beside the detail ("settingsDetail"), whose pane
// view is built anew whenever the pane shown changes, by its maker in `panes`. Main thread only.
class SettingsView final : public QWidget {
public:
    SettingsView(AppNavigationState& navigation, const GeneralSettings& general, Executor& mainLoop,
                 SettingsPaneMakers panes = {}, QWidget* parent = nullptr);

    SettingsViewModel& model() { return model_; }

private:
    QWidget* makeToolbar();
    QListWidget* makeSidebar();
    void update();
    void showDetail();

    SettingsViewModel model_;
    const SettingsPaneMakers panes_;
    QLabel* title_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QPushButton* returnToGeneral_ = nullptr;
    QListWidget* sidebar_ = nullptr;
    QWidget* detail_ = nullptr;
    QVBoxLayout* detailLayout_ = nullptr;
    QWidget* pane_ = nullptr;
    // The layout and pane the detail was built for.
    std::optional<std::pair<SettingsViewModel::Layout, std::optional<SettingsNavigationIdentifier>>> shown_;
    Subscription changes_;
};

}  // namespace vell
