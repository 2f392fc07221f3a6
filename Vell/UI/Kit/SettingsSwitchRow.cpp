/*
 * Builds a labelled switch row and ties it to a stored option in both directions: a flip writes
 * the option, and an observed change of the option is shown on the switch without being written
 * back.
 */
#include "Vell/UI/Kit/SettingsSwitchRow.h"

#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/ZelControlRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vell {

SettingsSwitchRow::SettingsSwitchRow(const QString& label, StoredSetting<bool>& setting, const QString& description,
                                     int trailingInset, QWidget* parent)
    : QWidget(parent), toggle_(new QCheckBox) {
    toggle_->setAccessibleName(label);
    toggle_->setChecked(setting.get());
    auto* row = new QWidget;
    layOutControlRow(*row, label, toggle_);
    annotation_ = annotateRow(row, description);
    annotation_->description()->setContentsMargins(0, 0, trailingInset, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(annotation_);
    connect(toggle_, &QCheckBox::toggled, this, [&setting](bool on) { setting.set(on); });
    followsSetting_ = setting.observable().observe([toggle = toggle_](bool on) {
        // Without the blocker setChecked would emit toggled, and the handler above would set the
        // setting again from inside its own change notice.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    });
}

}  // namespace vell
