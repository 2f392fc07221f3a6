#pragma once

#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Triggers/TriggerOptions.h"

#include <string>
#include <vector>

namespace vell {

// The choice of a Bluetooth condition's device name: a paired device, or any name typed after "Other…". The name
// is the only thing stored; whether the person asked to type one is the picker's own and starts false with every
// picker. Main thread only.
class BluetoothDevicePickerModel {
public:
    // The tag of "Other…": U+0001 and "custom", never stored.
    static constexpr std::string_view kCustomEntryTag = "\x01" "custom";

    explicit BluetoothDevicePickerModel(ViewBinding<std::string> name) : name_(std::move(name)) {}

    void setOptions(std::vector<TriggerBluetoothOption> options) { options_ = std::move(options); }
    const std::vector<TriggerBluetoothOption>& options() const { return options_; }
    bool prefersCustomEntry() const { return prefersCustomEntry_; }

    // "Choose a device…" while the name is empty, each device (" (connected)" added, tagged with its bare name),
    // then "Other…".
    std::vector<ZelPickerOption<std::string>> entries() const;
    // "Other…" while the person asked to type a name or the name is no listed device's; else the name.
    std::string selection() const;
    // "Other…" only asks to type; any other entry writes its name.
    void select(const std::string& tag);
    // The name is not empty and no device has exactly that name.
    bool isCustomName() const;
    bool showsTextField() const { return prefersCustomEntry_ || isCustomName(); }
    // Shown, or the name changed: a name that is a listed device's ends the typing.
    void nameMayHaveChanged();

private:
    bool namesListedDevice() const;

    ViewBinding<std::string> name_;
    std::vector<TriggerBluetoothOption> options_;
    bool prefersCustomEntry_ = false;
};

}  // namespace vell
