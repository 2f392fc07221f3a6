#pragma once

namespace vell {

class Hotkey;

// Who carries out what a pressed hotkey is bound to; the hotkeys hold it weakly, from the set-up on.
// Main thread only.
class HotkeyResponder {
public:
    virtual void hotkeyPressed(const Hotkey& hotkey) = 0;

protected:
    ~HotkeyResponder() = default;
};

}  // namespace vell
