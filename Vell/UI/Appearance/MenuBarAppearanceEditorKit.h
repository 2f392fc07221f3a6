#pragma once

#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelPicker.h"

#include <QLabel>

#include <string>
#include <utility>
#include <vector>

namespace vell {

class ColorPanel;
class EventSystem;
class Host;
class MenuBarAppearanceManager;

// What the appearance editor's controls work with: the manager whose preview they set, the host that tells the
// appearance and the reduce-motion option, the person's input for the gradient pickers, and the shared colour
// panel. Each must outlive the controls.
struct MenuBarAppearanceEditorContext {
    MenuBarAppearanceManager& manager;
    Host& host;
    EventSystem& events;
    ColorPanel& panel;
};

// A settings picker over titled choices; with `hidesLabel` the label names it for accessibility only.
template <class Value>
ZelPicker* makeAppearancePicker(const std::string& label, ViewBinding<Value> selection,
                                const std::vector<std::pair<std::string, Value>>& choices, bool hidesLabel,
                                QWidget* parent = nullptr) {
    std::vector<ZelPickerOption<Value>> options;
    for (const auto& [title, value] : choices) {
        options.push_back({localizedText(title).toStdString(), std::nullopt, value});
    }
    ZelPicker* picker = ZelPicker::make(localizedText(label), std::move(selection), std::move(options), parent);
    if (hidesLabel && picker->rowTitle()) picker->rowTitle()->hide();
    return picker;
}

}  // namespace vell
