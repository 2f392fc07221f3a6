/*
 * Builds a device picker and, when the model asks for one, a text field for a typed name, both
 * working on one name binding. A choice goes to the model, which writes the name or turns to
 * typing, and the picker is then rebuilt from the model's entries.
 */
#include "Vell/UI/Triggers/BluetoothDevicePicker.h"

#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Triggers/CommitTextField.h"

#include <QVBoxLayout>

namespace vell {

// name_ is declared before model_, so the binding is copied into it before model_ takes the
// parameter by move.
BluetoothDevicePicker::BluetoothDevicePicker(ViewBinding<std::string> name,
                                             std::vector<TriggerBluetoothOption> options,
                                             std::function<void()> refreshOptions, TriggerFieldFocus& focus,
                                             std::string focusID, QWidget* parent)
    : QWidget(parent),
      name_(name),
      model_(std::move(name)),
      refreshOptions_(std::move(refreshOptions)),
      focus_(focus),
      focusID_(std::move(focusID)),
      layout_(new QVBoxLayout(this)) {
    setObjectName("bluetoothDevicePicker");
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(zelMetrics::kControlSpacing);
    model_.setOptions(std::move(options));
    shownName_ = name_.get();
    model_.nameMayHaveChanged();
    rebuild();
}

void BluetoothDevicePicker::setOptions(std::vector<TriggerBluetoothOption> options) {
    // Equal options end here, so the request made at each show costs no rebuild when nothing
    // changed.
    if (options == model_.options()) return;
    model_.setOptions(std::move(options));
    rebuild();
}

void BluetoothDevicePicker::refresh() {
    std::string name = name_.get();
    if (name == shownName_) return;
    shownName_ = std::move(name);
    model_.nameMayHaveChanged();
    rebuild();
}

void BluetoothDevicePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (refreshOptions_) refreshOptions_();
}

void BluetoothDevicePicker::rebuild() {
    // Replaced after the choice that asked for it has returned.
    if (picker_) picker_->deleteLater();
    picker_ = ZelPicker::make<std::string>(localizedText("Device"),
                                           {[this] { return model_.selection(); },
                                            [this](std::string tag) {
                                                model_.select(tag);
                                                // Recorded before the rebuild, so that a later
                                                // refresh for this same name finds nothing to do.
                                                shownName_ = name_.get();
                                                // Needed even when the name stays as it was:
                                                // choosing "Other…" changes only the model's flag,
                                                // and this brings up the field.
                                                rebuild();
                                            }},
                                           model_.entries());
    layout_->insertWidget(0, picker_);
    if (!model_.showsTextField()) {
        // Its Return or focus change may be what made it go.
        if (nameField_) {
            nameField_->hide();
            nameField_->deleteLater();
        }
        nameField_ = nullptr;
        return;
    }
    // An existing field is kept across rebuilds, so a draft being typed survives a change of
    // options.
    if (!nameField_) {
        nameField_ = new CommitTextField(localizedText("Device name"), localized("Device name"), name_, focus_, focusID_);
        layout_->addWidget(nameField_);
    }
    nameField_->valueMayHaveChanged();
}

}  // namespace vell
