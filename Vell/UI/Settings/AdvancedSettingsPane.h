#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Settings/MenuBarCaptureInspection.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace vell {

class AdvancedSettings;
class AppPermissions;
class CaptureInspectorSection;
class DiagnosticLogger;
class Host;
class Permission;
class Workspace;
class ZelSliderModel;

// What the Advanced pane works with, all of which outlives it.
struct AdvancedSettingsPaneDependencies {
    AdvancedSettings& settings;
    AppPermissions& permissions;
    const DiagnosticLogger& logger;
    Workspace& workspace;
    // Tells the slider the person's reduce-motion option.
    Host& host;
    // Runs the pane's tasks: the main loop.
    Executor& mainLoop;
    MenuBarCaptureInspection::Dependencies capture;
    // Puts every setting the reset covers back to its built-in value.
    std::function<void()> resetAllSettings;
};

// The settings pane of the options that tune the search panel, the tooltips and the menu bar's own behaviour, in
// one form of bordered sections: what the application sees (CaptureInspectorSection.h), "Menu Bar Search",
// "Tooltips" (the switch and delay while screen recording is granted, else a note), "Menu bar behavior" (the quit
// row only while the secondary context menu is on), "Permissions" (each granted, or a button that grants it),
// "Diagnostics" (DiagnosticLoggingControls.h) and "Reset", whose button asks before it resets all settings.
// Every control is bound to the advanced settings, which store a change at once. Main thread only.
class AdvancedSettingsPane : public QWidget {
public:
    explicit AdvancedSettingsPane(AdvancedSettingsPaneDependencies dependencies, QWidget* parent = nullptr);
    ~AdvancedSettingsPane() override;

    QPushButton* resetButton() const { return resetButton_; }
    // Whether the reset's alert is up.
    bool isConfirmingReset() const { return isConfirmingReset_; }

private:
    QWidget* makeSearchSection();
    QWidget* makeTooltipsSection();
    QWidget* makeMenuBarBehaviorSection();
    QWidget* makePermissionsSection();
    QWidget* makePermissionRow(Permission& permission);
    QWidget* makeDiagnosticsSection();
    QWidget* makeResetSection();
    void confirmReset();

    const AdvancedSettingsPaneDependencies dependencies_;
    std::unique_ptr<ZelSliderModel> tooltipDelay_;
    QPushButton* resetButton_ = nullptr;
    bool isConfirmingReset_ = false;
    std::vector<Subscription> observations_;
};

}  // namespace vell
