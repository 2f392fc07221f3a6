#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/ControlItems/SpacerWindows.h"
#include "Vell/MenuBar/MenuBarSpacer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class StatusBar;
class StatusItem;
class StatusItemDefaults;
class UserDefaults;

// The spacers the person places between menu-bar items: keeps their list, stores it under "MenuBarSpacers",
// and keeps one status item of the spacer's width per spacer, under the autosave name "Vell.Spacer.<UUID>", which
// also titles the item's window so that the item model and the control items' discovery know it. Main thread
// only.
//
// Typical use: the set-up calls loadSpacers() then sync(); the layout pane's calls change the list, store it and
// sync at once.
class MenuBarSpacerManager final : public SpacerWindows {
public:
    // The status bar the items stand in, the status bar's stored keys for them, and the application's settings.
    struct Dependencies {
        StatusBar& statusBar;
        StatusItemDefaults& statusItemDefaults;
        UserDefaults& defaults;
        // The application's name as the person sees it, for the spacers' tooltips.
        std::string displayName;
    };

    // How often, and how far apart, a status item whose button has no window yet is looked at again.
    static constexpr int kLastConfigurationAttempt = 20;
    static constexpr Duration kConfigurationRetryDelay = std::chrono::milliseconds(500);

    explicit MenuBarSpacerManager(Dependencies dependencies);
    ~MenuBarSpacerManager();
    MenuBarSpacerManager(const MenuBarSpacerManager&) = delete;
    MenuBarSpacerManager& operator=(const MenuBarSpacerManager&) = delete;

    // "Vell.Spacer." and the UUID's canonical text.
    static std::string autosaveName(const UUID& id);

    // The person's spacers, in order.
    Observable<std::vector<MenuBarSpacer>> spacers{{}};
    // The spacer last drawn into each status item: an item is redrawn only when its spacer changed since.
    Observable<std::map<UUID, MenuBarSpacer>> applied{{}};

    // Reads the stored spacers. Nothing stored changes nothing; data that does not read is logged and leaves the
    // list and the stored data as they were. Does not sync.
    void loadSpacers();
    // Stores the list, or removes the key when it is empty; a list that cannot be stored is logged and the stored
    // data stays.
    void saveSpacers();

    // The layout pane's changes; each stores the list and syncs. Appends a spacer of the default width without
    // a colour.
    void addSpacer();
    // Removes every spacer with the identifier.
    void removeSpacer(const UUID& id);
    // The first spacer with the identifier takes the width, clamped; nothing when none has it.
    void updateSpacerWidth(const UUID& id, double width);
    // The first spacer with the identifier takes the colour, or none; nothing when none has it.
    void updateSpacerColor(std::optional<ZelColor> color, const UUID& id);

    // Brings the status items in line with the list: removes those of spacers gone, with their stored keys;
    // redraws those whose spacer changed; makes those of new spacers, at a stored position just left of the
    // visible control item unless one is stored (MenuBarSpacerManager+Sync.cpp).
    void sync();
    // Titles the window of the spacer's status item; while its button has no window yet, looks again
    // kConfigurationRetryDelay later, up to attempt kLastConfigurationAttempt, which gives up with a warning.
    void configureStatusItem(const UUID& id, int attempt);

    // Whether the window is the button window of one of the spacers' status items.
    bool isSpacerWindow(WindowID window) const override;

private:
    void removeStatusItem(const UUID& id);
    void redrawStatusItem(StatusItem& item, const MenuBarSpacer& spacer);
    void makeStatusItem(const MenuBarSpacer& spacer);
    void seedPreferredPosition(const std::string& name);
    void recordApplied(const MenuBarSpacer& spacer);
    // Stores the list and syncs, after a change of it.
    void commit(std::vector<MenuBarSpacer> changed);

    const DiagLog log_{"MenuBarSpacerManager"};
    Dependencies dependencies_;
    std::map<UUID, std::unique_ptr<StatusItem>> statusItems_;
    // The later looks at status items without a window; those left when the manager goes are cancelled.
    TaskSet configurationRetries_;
};

}  // namespace vell
