/*
 * Derives the picker's entries and selection from the name, the options and one flag, so a name
 * that matches no device selects "Other…" even without the flag.
 */
#include "Vell/UI/Triggers/BluetoothDevicePickerModel.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"

#include <algorithm>

namespace vell {

std::vector<ZelPickerOption<std::string>> BluetoothDevicePickerModel::entries() const {
    requireMainActor();
    std::vector<ZelPickerOption<std::string>> entries;
    if (name_.get().empty()) entries.push_back({localized("Choose a device\u2026"), {}, std::string()});
    for (const TriggerBluetoothOption& option : options_) {
        // The tag is the bare name: a connected "Buds" is labelled "Buds (connected)" but stores
        // "Buds", so the connection state never reaches the name.
        entries.push_back({option.isConnected ? option.name + " (connected)" : option.name, {}, option.name});
    }
    entries.push_back({localized("Other\u2026"), {}, std::string(kCustomEntryTag)});
    return entries;
}

std::string BluetoothDevicePickerModel::selection() const {
    return showsTextField() ? std::string(kCustomEntryTag) : name_.get();
}

void BluetoothDevicePickerModel::select(const std::string& tag) {
    requireMainActor();
    if (tag == kCustomEntryTag) {
        // The name is left alone, so the text field opens on it.
        prefersCustomEntry_ = true;
        return;
    }
    prefersCustomEntry_ = false;
    name_.set(tag);
}

bool BluetoothDevicePickerModel::isCustomName() const { return !name_.get().empty() && !namesListedDevice(); }

void BluetoothDevicePickerModel::nameMayHaveChanged() {
    requireMainActor();
    // Without this, typing a listed device's exact name would leave "Other…" selected.
    if (namesListedDevice()) prefersCustomEntry_ = false;
}

bool BluetoothDevicePickerModel::namesListedDevice() const {
    return std::ranges::find(options_, name_.get(), &TriggerBluetoothOption::name) != options_.end();
}

}  // namespace vell
