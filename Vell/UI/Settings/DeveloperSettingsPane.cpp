/*
 * Puts the trigger source sections and a read-out of the live system state into one form. The
 * read-out's labels are created once, and showLiveState() then refills the values by position
 * whenever the model reports a change. The pane's show and hide events tell the model when to
 * start and stop.
 */
#include "Vell/UI/Settings/DeveloperSettingsPane.h"

#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Settings/LiveSystemStateRows.h"
#include "Vell/UI/Settings/LiveSystemStateSource.h"
#include "Vell/UI/Settings/TriggerSourcesSections.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vell {

DeveloperSettingsPane::DeveloperSettingsPane(const DeveloperSettingsPaneDependencies& dependencies, QWidget* parent)
    : QWidget(parent), dependencies_(dependencies), model_(dependencies.liveState, dependencies.flags, dependencies.loop) {
    setObjectName("developerSettingsPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new ZelForm;
    form->addSection(new TriggerSourcesHeaderSection(dependencies_.flags));
    form->addSection(new TriggerSourcesListSection(dependencies_.flags));
    // Has to come before the first showLiveState(), as it fills the list of value labels that call
    // writes to.
    form->addSection(makeLiveStateSection());
    layout->addWidget(form);
    model_.setOnChange([this] { showLiveState(); });
    showLiveState();
}

QWidget* DeveloperSettingsPane::makeLiveStateSection() {
    auto* section = new ZelSection(true, new QLabel(localizedText("Live System State")));
    section->setObjectName("liveSystemState");
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(zelMetrics::kControlSpacing, zelMetrics::kControlSpacing, zelMetrics::kControlSpacing, zelMetrics::kControlSpacing);
    grid->setVerticalSpacing(zelMetrics::kRelatedSpacing);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // The rows are laid out from the same function that later supplies the values, called here
    // with empty input just for its labels. It must therefore return the same rows in the same
    // order for any input, since the labels are not written again.
    for (const LiveSystemStateRow& shown : liveSystemStateRows({})) {
        auto* label = new QLabel(QString::fromStdString(shown.label));
        label->setFont(sharedFonts::callout());
        // A palette role rather than a fixed colour lets the dimmed label follow palette changes.
        label->setForegroundRole(QPalette::PlaceholderText);
        auto* value = new QLabel;
        value->setObjectName("liveStateValue");
        value->setFont(sharedFonts::callout());
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        value->setWordWrap(true);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1);
        // The position in this list equals the grid row, and showLiveState() relies on that: the
        // value at index 2 goes to the third row.
        values_.push_back(value);
        ++row;
    }
    section->addRow(content);
    return section;
}

// The gates are read from the flags at each showing, the rest from the latest snapshot.
void DeveloperSettingsPane::showLiveState() {
    // High power support, the location permission and the location are asked of the source itself
    // on each call, next to the model's snapshot.
    LiveSystemStateSource& source = dependencies_.liveState;
    const std::vector<LiveSystemStateRow> rows = liveSystemStateRows({.state = model_.liveState(),
                                                                      .enabledRawValues = dependencies_.flags.enabledRawValues(),
                                                                      .supportsHighPowerMode = source.supportsHighPowerMode(),
                                                                      .locationPermission = source.locationPermission(),
                                                                      .currentLocation = source.currentLocation()});
    // Checking both sizes keeps a difference in length from reading past either list; a label
    // without a matching row would keep its earlier text.
    for (std::size_t index = 0; index < rows.size() && index < values_.size(); ++index) {
        values_[index]->setText(QString::fromStdString(rows[index].value));
    }
}

void DeveloperSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt also sends show and hide events when the window is minimized and restored, so the model
    // can be started and stopped many times in the pane's life.
    model_.appear();
}

void DeveloperSettingsPane::hideEvent(QHideEvent* event) {
    model_.disappear();
    QWidget::hideEvent(event);
}

}  // namespace vell
