/*
 * Shows the diagnostic logging switch, optionally the limits on log files, and a row with a button
 * for the log folder and the log file's name. The switch writes to the stored setting, and the
 * observer on that setting runs update() and looks the file name up again. The name arrives later
 * through the task's callback, which fills the label and runs update() once more. The first lookup
 * waits until the controls are first shown.
 */
#include "Vell/UI/Settings/DiagnosticLoggingControls.h"

#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsSwitchRow.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Settings/SettingsNumberField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vell {

namespace {

// Used only when the limits are shown; without them the switch's description gets no inset.
constexpr int kSwitchDescriptionInset = 75;

// A labelled row with its control, and the description under both.
AnnotationView* makeDescribedRow(const char* label, QWidget* control, const char* description) {
    // Label and description are localized here, so callers pass the untranslated texts.
    auto* row = new QWidget;
    layOutControlRow(*row, localizedText(label), control);
    return annotateRow(row, localizedText(description));
}

}  // namespace

DiagnosticLoggingControls::DiagnosticLoggingControls(const Dependencies& dependencies, Limits limits, QWidget* parent)
    : QWidget(parent),
      dependencies_(dependencies),
      fileNameTask_(dependencies.logger, dependencies.mainLoop, [this](const std::optional<std::string>& name) {
          // The callback uses widgets that the constructor body creates later, so the task must
          // not be restarted before they exist. Without a name the label is hidden and emptied.
          // The label's visibility has to be set before update(), which reads it to decide whether
          // the whole row is shown.
          fileName_->setVisible(name.has_value());
          fileName_->setText(name ? QString::fromStdString(*name) : QString());
          update();
      }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(limits == Limits::shown ? zelMetrics::kControlSpacing : zelMetrics::kGroupSpacing);
    auto* loggingSwitch = new SettingsSwitchRow(
        localizedText("Enable diagnostic logging"), dependencies.settings.enableDiagnosticLogging,
        localizedText("Writes detailed debug logs to a file for troubleshooting. Log files are saved to "
                      "~/Library/Logs/Vell/. Disable when not needed to avoid unnecessary disk writes."),
        limits == Limits::shown ? kSwitchDescriptionInset : 0);
    loggingSwitch->setObjectName("diagnosticLoggingSwitch");
    layout->addWidget(loggingSwitch);
    // Without limits the pointer stays null, and update() checks for that.
    if (limits == Limits::shown) layout->addWidget(limits_ = makeLimits());

    files_ = new QWidget;
    auto* filesLayout = new QHBoxLayout(files_);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(zelMetrics::kGroupSpacing);
    showLogFiles_ = new QPushButton(localizedText("Show Log Files in Finder"));
    showLogFiles_->setObjectName("showLogFilesButton");
    connect(showLogFiles_, &QPushButton::clicked, this, [this] {
        const QString folder = QString::fromStdString(dependencies_.logger.logDirectoryURL().string());
        dependencies_.workspace.openURL(QUrl::fromLocalFile(folder).toString().toStdString());
    });
    fileName_ = makeSettingsText({}, sharedFonts::caption(), labelColors::secondary);
    fileName_->setObjectName("logFileName");
    fileName_->setWordWrap(false);
    // Hidden explicitly because update() tests isHidden(), which would otherwise count the still
    // empty label as content and keep the row open.
    fileName_->hide();
    filesLayout->addWidget(showLogFiles_);
    filesLayout->addWidget(fileName_);
    filesLayout->addStretch(1);
    layout->addWidget(files_);

    // The controls react to the switch at once, while the name follows when its lookup finishes.
    followsSwitch_ = dependencies.settings.enableDiagnosticLogging.observable().observe([this](bool) {
        update();
        fileNameTask_.restart();
    });
    // Sets the starting visibility, whether or not the observer has been called by now.
    update();
}

QWidget* DiagnosticLoggingControls::makeLimits() {
    // The picker's lambdas keep referring to the settings object itself after this method returns,
    // so that object must outlive the picker.
    AdvancedSettings& settings = dependencies_.settings;
    auto* limits = new QWidget;
    auto* layout = new QVBoxLayout(limits);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kControlSpacing);
    layout->addWidget(makeDescribedRow(
        "Maximum log file size (MB)",
        new SettingsNumberField(settings.diagnosticLogMaxSizeMB, 100,
                                localizedText("Maximum log file size in megabytes")),
        "Start a new log file once the current one reaches this size."));
    layout->addWidget(makeDescribedRow(
        "Keep logs for (days)",
        new SettingsNumberField(settings.diagnosticLogRetentionDays, 30, localizedText("Days to keep log files")),
        "Delete older log files after this many days, or sooner if more than 50 pile up. The file being written is "
        "always kept."));
    // The picker gets no copy of the interval: it reads the stored setting and writes each choice
    // straight back through this binding.
    auto* rotation = ZelPicker::make<LogRotationInterval>(
        localizedText("Rotate by time"),
        ViewBinding<LogRotationInterval>{
            [&settings] { return settings.diagnosticLogRotationInterval.get(); },
            [&settings](LogRotationInterval interval) { settings.diagnosticLogRotationInterval.set(interval); }},
        {{localizedText("Off").toStdString(), {}, LogRotationInterval::off},
         {localizedText("Hourly").toStdString(), {}, LogRotationInterval::hourly},
         {localizedText("Daily").toStdString(), {}, LogRotationInterval::daily}});
    layout->addWidget(annotateRow(rotation, localizedText("Also start a new log file once the current one has "
                                                                 "been open for an hour or a day. The size limit "
                                                                 "still applies.")));
    return limits;
}

void DiagnosticLoggingControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later showings keep the name already found; after the first one, only a change of the switch
    // starts another lookup here.
    if (hasLookedUpName_) return;
    hasLookedUpName_ = true;
    fileNameTask_.restart();
}

// Hides QWidget::update(). The last step tests isHidden(), a widget's own state, because
// isVisible() is false for anything inside a hidden row, and a row once hidden would then never
// come back.
void DiagnosticLoggingControls::update() {
    const bool logging = dependencies_.settings.enableDiagnosticLogging.get();
    if (limits_) limits_->setVisible(logging);
    // With logging off, the button stays as long as the logger has a log file, so earlier logs can
    // still be reached.
    showLogFiles_->setVisible(logging || dependencies_.logger.hasLogFile());
    // An empty row would leave a gap under the switch.
    files_->setVisible(!showLogFiles_->isHidden() || !fileName_->isHidden());
}

}  // namespace vell
