#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Profiles/Records/ProfileMetadata.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Settings/MenuBarItemHotkeyList.h"

#include <map>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace vell {

class HotkeysSettings;
class SectionControl;
class ZelSection;

// What the Hotkeys pane edits and reads: the global hotkeys, whether each section is enabled, the per-item list's
// sources, and the profiles with their hotkeys. All of it outlives the pane.
struct HotkeysPaneDependencies {
    HotkeysSettings& settings;
    const SectionControl& sections;
    MenuBarItemHotkeyList::Dependencies itemList;
    const Observable<std::vector<ProfileMetadata>>& profiles;
    const Observable<std::map<UUID, std::shared_ptr<Hotkey>>>& profileHotkeys;
};

// The Hotkeys pane ("hotkeysPane"): a recorder for each hotkey its owner holds, under "Menu Bar Sections" (the
// hidden and always-hidden sections' rows while those sections are enabled, read when the pane is made), "Menu
// Bar Items" (the search panel's row, then the per-item list), "Profiles" while there are profiles (one row per
// profile with a hotkey, labelled with its name as it is, following the profiles as they change) and "Other". It
// keeps and stores nothing: each hotkey's owner registers and stores what its recorder sets. Main thread only.
class HotkeysSettingsPane final : public ZelForm {
public:
    explicit HotkeysSettingsPane(const HotkeysPaneDependencies& dependencies, QWidget* parent = nullptr);

private:
    QWidget* recorderRow(std::shared_ptr<Hotkey> hotkey, const QString& label) const;
    void addRecorder(ZelSection& section, HotkeyAction action) const;
    void showProfiles();

    HotkeysPaneDependencies dependencies_;
    QVBoxLayout* profilesPlace_ = nullptr;
    // A profile's own recorder may be what changed its hotkey.
    ViewUpdateAfterHandling profilesUpdate_{*this, [this] { showProfiles(); }};
    SubscriptionSet profileChanges_;
};

}  // namespace vell
