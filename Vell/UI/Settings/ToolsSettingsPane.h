#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Observable.h"
#include "Vell/UI/Settings/AppLanguageOverride.h"
#include "Vell/UI/Settings/ToolsPaneModel.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace vell {

class AdvancedSettings;
class DiagnosticLogger;
class UserDefaults;
class Workspace;
class ZelForm;

// What the Tools pane works with, all of which outlives it.
struct ToolsSettingsPaneDependencies {
    AdvancedSettings& settings;
    const DiagnosticLogger& logger;
    Workspace& workspace;
    // Runs the pane's tasks: the main loop.
    Executor& mainLoop;
    // The onboarding shows while it is true.
    Observable<bool>& onboardingPresented;
    ToolsPaneModel::Tools tools;
    // The application's own domain, where its language is kept, and the bundle's localizations.
    UserDefaults& defaults;
    std::vector<std::string> bundleLocalizations;
    // Starts the application again once this process has ended, and ends it.
    std::function<void()> relaunch;
};

// The settings pane of the maintenance functions: a notice that tells the safe tools from the maintenance ones,
// then "Diagnostics" (the logging switch, the log files and the current file's name), "Onboarding" (replay the
// tour), "Language" (the application's own language, with a relaunch once it changed), "Reset" and
// "Troubleshooting", whose tools each ask first in a dialog, and the status line of the last
// run that succeeded. While a tool runs the whole pane is disabled; a failed run shows "Couldn't run tool".
// Main thread only.
class ToolsSettingsPane : public QWidget {
public:
    explicit ToolsSettingsPane(ToolsSettingsPaneDependencies dependencies, QWidget* parent = nullptr);

    ToolsPaneModel& model() { return model_; }
    // The row buttons ("toolButton.<row title>"), the replay button and the status line.
    QPushButton* toolButton(MaintenanceToolAction action) const { return toolButtons_.at(action); }
    QPushButton* replayOnboardingButton() const { return replay_; }
    AppLanguageOverride& languages() { return languages_; }
    // Shown from the first choice of a language on.
    QWidget* relaunchNote() const { return relaunchNote_; }
    QLabel* statusLine() const { return status_; }

private:
    QWidget* makeDiagnosticsSection();
    QWidget* makeOnboardingSection();
    QWidget* makeLanguageSection();
    QWidget* makeToolSection(const char* title, std::initializer_list<MaintenanceToolAction> actions);
    QWidget* makeToolRow(const QString& title, const QString& description, QPushButton* button);
    void update();
    void presentConfirmation();
    void presentError();

    const ToolsSettingsPaneDependencies dependencies_;
    ToolsPaneModel model_;
    AppLanguageOverride languages_;
    QWidget* relaunchNote_ = nullptr;
    ZelForm* form_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* replay_ = nullptr;
    std::map<MaintenanceToolAction, QPushButton*> toolButtons_;
    bool isConfirmationShown_ = false;
    bool isErrorShown_ = false;
};

}  // namespace vell
