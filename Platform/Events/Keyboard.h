#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Platform/Events/HotKeys.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vell {

// The system's list of its own keyboard shortcuts (Carbon's CopySymbolicHotKeys): on success an array of
// dictionaries, each with "kHISymbolicHotKeyEnabled" (bool), "kHISymbolicHotKeyCode" (integer) and
// "kHISymbolicHotKeyModifiers" (integer, a Carbon mask); the value is whatever the system handed back, so a
// reader checks its shape.
struct SymbolicHotKeys {
    OSStatus status = hotKeyStatus::noErr;
    PlistValue hotKeys = PlistArray{};
};

// The keyboard as the system's text-input services see it (Text Input Sources, Unicode key layouts and the
// symbolic hot keys). Asked afresh at every call, so a change of layout or shortcut shows at once. Main thread.
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // What the key types on the current ASCII-capable keyboard layout with no modifier held (UCKeyTranslate
    // with the display action): possibly empty text; none when there is no such layout, it carries no Unicode
    // key-layout data, or the translation fails.
    virtual std::optional<std::string> asciiCapableLayoutCharacter(std::uint16_t keyCode) = 0;
    virtual SymbolicHotKeys copySymbolicHotKeys() = 0;
};

}  // namespace vell
