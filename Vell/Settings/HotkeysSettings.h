#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Events/HotKeys.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/Input/HotkeyRegistry.h"

#include <memory>
#include <vector>

namespace vell {

// The global hotkeys the hotkeys pane offers, one per settings action, in the order of kHotkeySettingsCases.
// Their combinations are stored under "Hotkeys": a dictionary from each action's raw text to the JSON data of
// its combination, an action without one having no entry; entries under other keys are kept.
//
// Made once, loading the stored combinations and then saving each hotkey whenever its combination is assigned.
// Nothing registers with the system until set-up hands over the responder that carries out what the hotkeys are
// bound to. Main thread only.
class HotkeysSettings {
public:
    explicit HotkeysSettings(HotKeys& hotKeys, UserDefaults& defaults = Defaults::store(),
                             DiagLog log = DiagLog("HotkeysSettings"));
    // Hotkeys held elsewhere stop saving here.
    ~HotkeysSettings();
    HotkeysSettings(const HotkeysSettings&) = delete;
    HotkeysSettings& operator=(const HotkeysSettings&) = delete;

    const std::shared_ptr<HotkeyRegistry>& registry() const { return registry_; }
    const std::vector<std::shared_ptr<Hotkey>>& hotkeys() const { return hotkeys_; }
    // None for the actions the settings do not offer.
    std::shared_ptr<Hotkey> hotkey(HotkeyAction action) const;

    // Hands every hotkey the responder, held weakly, and this settings' registry, and registers those with a
    // combination.
    void performSetup(std::weak_ptr<HotkeyResponder> responder);
    // Hands a hotkey held elsewhere what its own hotkeys have: the responder the set-up gave (none before it) and
    // this settings' registry.
    void connect(Hotkey& hotkey) const;

private:
    void loadInitialState();
    void observeHotkeyChanges();
    void save(const Hotkey& hotkey);

    const DiagLog diagLog_;
    UserDefaults& defaults_;
    const std::shared_ptr<HotkeyRegistry> registry_;
    std::vector<std::shared_ptr<Hotkey>> hotkeys_;
    std::weak_ptr<HotkeyResponder> responder_;
};

}  // namespace vell
