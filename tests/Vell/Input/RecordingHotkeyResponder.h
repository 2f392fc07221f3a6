#pragma once

#include "Vell/Input/Hotkey.h"
#include "Vell/Input/HotkeyResponder.h"

#include <vector>

namespace vell::test {

// Stands in for the application: keeps the action of every hotkey pressed, in order.
class RecordingHotkeyResponder final : public HotkeyResponder {
public:
    void hotkeyPressed(const Hotkey& hotkey) override { actions.push_back(hotkey.action()); }

    std::vector<HotkeyAction> actions;
};

}  // namespace vell::test
