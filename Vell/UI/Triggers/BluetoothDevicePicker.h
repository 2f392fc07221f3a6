#pragma once

#include "Vell/UI/Triggers/BluetoothDevicePickerModel.h"
#include "Vell/UI/Triggers/TriggerFieldFocus.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace vell {

class CommitTextField;

// The Bluetooth condition's value: the "Device" picker (BluetoothDevicePickerModel.h) and, while a name is to be
// typed, the "Device name" field, which writes the name as its editing ends. Asks for fresh options each time it
// shows; the host hands them over with `setOptions`. Main thread only.
class BluetoothDevicePicker : public QWidget {
public:
    BluetoothDevicePicker(ViewBinding<std::string> name, std::vector<TriggerBluetoothOption> options,
                          std::function<void()> refreshOptions, TriggerFieldFocus& focus, std::string focusID,
                          QWidget* parent = nullptr);

    const BluetoothDevicePickerModel& model() const { return model_; }
    ZelPicker* picker() const { return picker_; }
    // None while the picker shows a device or "Choose a device…".
    CommitTextField* nameField() const { return nameField_; }
    void setOptions(std::vector<TriggerBluetoothOption> options);
    // The name may have changed, by the field or elsewhere.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    ViewBinding<std::string> name_;
    BluetoothDevicePickerModel model_;
    const std::function<void()> refreshOptions_;
    TriggerFieldFocus& focus_;
    const std::string focusID_;
    std::string shownName_;
    QVBoxLayout* layout_;
    ZelPicker* picker_ = nullptr;
    CommitTextField* nameField_ = nullptr;
};

}  // namespace vell
