#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Settings/LogFileNameTask.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vell {

class AdvancedSettings;
class DiagnosticLogger;
class Workspace;

// The diagnostic log's controls of a settings pane: the switch "Enable diagnostic logging" with its description;
// with the limits, while logging is on, the largest file size, the days logs are kept and the rotation by time;
// then "Show Log Files in Finder", present while logging is on or a log file exists, which opens the log folder,
// beside the name of the current log file as the log-file-name task finds it, at its showing and after each
// switch. The settings, the logger, the workspace and the executor outlive it. Main thread only.
class DiagnosticLoggingControls : public QWidget {
public:
    struct Dependencies {
        AdvancedSettings& settings;
        const DiagnosticLogger& logger;
        Workspace& workspace;
        Executor& mainLoop;
    };
    enum class Limits { shown, none };

    DiagnosticLoggingControls(const Dependencies& dependencies, Limits limits, QWidget* parent = nullptr);

    QPushButton* showLogFilesButton() const { return showLogFiles_; }
    QLabel* fileName() const { return fileName_; }
    QWidget* limits() const { return limits_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeLimits();
    void update();

    const Dependencies dependencies_;
    QWidget* limits_ = nullptr;
    QWidget* files_ = nullptr;
    QPushButton* showLogFiles_ = nullptr;
    QLabel* fileName_ = nullptr;
    LogFileNameTask fileNameTask_;
    bool hasLookedUpName_ = false;
    Subscription followsSwitch_;
};

}  // namespace vell
