#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Screens/Screen.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShowResult.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"
#include "Vell/ZelBar/ZelBarContentSources.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vell {

class Platform;

// What the Zel bar asks of the application: the settings it is placed and drawn by, the items and their
// pictures, the work that brings them up to date while it shows, the section to hide, and the ways to reach a
// real item for a click on its picture. The application state answers; the bar holds it weakly. Main thread only.
class ZelBarHost {
public:
    virtual DisplayZelBarConfiguration displayZelBarConfiguration(DisplayID display) const = 0;
    // The general setting that makes a show by hotkey open at the pointer.
    virtual bool isZelBarLocationOnHotkey() const = 0;
    // The items of the three sections in the item cache, visible first.
    virtual std::vector<MenuBarItem> managedItems() const = 0;
    virtual bool isMouseInsideEmptyMenuBarSpace(const Screen& screen) const = 0;
    // What the bar's content is drawn from for the section on that display, on the bar's platform, its colour
    // from `colorInfo`.
    virtual ZelBarContentSources zelBarContentDependencies(
        Platform& platform, const Observable<std::optional<MenuBarAverageColorInfo>>& colorInfo,
        MenuBarSectionName section, DisplayID display) = 0;

    // Whether the section's pictures for that display were there already (the image cache's warm answer).
    virtual bool prepareImagesForDisplay(DisplayID display, MenuBarSectionName section) = 0;
    // Puts temporarily shown items back, forced.
    virtual Task<void> rehideTemporarilyShownItems() = 0;
    virtual Task<void> cacheItemsIfNeeded() = 0;
    virtual Task<void> recaptureSection(MenuBarSectionName section, DisplayID display) = 0;

    // Hides the section through the menu-bar manager, which closes the bar; nothing without such a section.
    virtual void hideSection(MenuBarSectionName section) = 0;
    // Returns once the bar's window is no longer visible, or after `timeout`.
    virtual Task<void> waitUntilZelBarInvisible(Duration timeout) = 0;
    // The display's menu-bar items on screen, with their source processes.
    virtual Task<std::vector<MenuBarItem>> onScreenMenuBarItems(DisplayID display) = 0;
    virtual bool isWindowOnAnyDisplay(WindowID window) const = 0;
    // Clicks the item where it is after a pause in the person's input, with 3 attempts; throws the click's
    // EventError.
    virtual Task<void> clickInPlace(MenuBarItem item, std::uint32_t button) = 0;
    virtual Task<TemporaryShowResult> temporarilyShow(MenuBarItem item, std::uint32_t button,
                                                      std::optional<DisplayID> display, bool clickPromptly) = 0;

protected:
    ~ZelBarHost() = default;
};

}  // namespace vell
