/*
 * Answers what the Zel bar asks by passing calls on to the settings, the image cache, the item
 * manager, the HID event manager and the menu-bar manager. The largest answer is a bundle of
 * references and callbacks that feeds the bar's content, so the callbacks read current values when
 * called and not a snapshot. The menu-bar manager can be absent, so the methods that need it test
 * for it first; the others rely on parts in place since construction.
 */
#include "Vell/App/AppState.h"

#include "Platform/Platform.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Windowing/WindowInvisibility.h"
#include "Vell/ZelBar/ZelBarClickForwarding.h"

namespace vell {

DisplayZelBarConfiguration AppState::displayZelBarConfiguration(DisplayID display) const {
    return settings().displaySettings().configuration(display);
}

bool AppState::isZelBarLocationOnHotkey() const { return settings().general().zelBarLocationOnHotkey.get(); }

bool AppState::isMouseInsideEmptyMenuBarSpace(const Screen& screen) const {
    return hidEventManager_.isMouseInsideEmptyMenuBarSpace(screen);
}

// The steps and the clicks hold this state weakly; the content goes with the bar, which goes before the state.
ZelBarContentSources AppState::zelBarContentDependencies(
    Platform& platform, const Observable<std::optional<MenuBarAverageColorInfo>>& colorInfo,
    MenuBarSectionName section, DisplayID display) {
    const std::weak_ptr<AppState> weakState = weak_from_this();
    // The cast to the base class shares the state's ownership, so this pointer expires together
    // with weakState.
    const std::weak_ptr<ZelBarHost> weakHost = std::static_pointer_cast<ZelBarHost>(shared_from_this());
    // Both names are references, so the callbacks below that capture them by reference reach the
    // settings objects and not locals of this method. They must not be called once the state,
    // which owns the settings, is gone.
    AdvancedSettings& advanced = settings().advanced();
    DisplaySettingsManager& displays = settings().displaySettings();
    // Turns a step that takes the state into one without arguments. The lock is held while the
    // step runs, so the state cannot go in the middle of it.
    const auto withState = [weakState](auto step) {
        return [weakState, step] {
            if (const std::shared_ptr<AppState> state = weakState.lock()) step(*state);
        };
    };
    return {
        .configuration = appearanceManager_.effectiveConfiguration,
        .activeSpace = activeSpace,
        .colorInfo = colorInfo,
        .itemCache = *itemManager_,
        .workspace = platform.workspace(),
        .host = platform.host(),
        .screens = platform.screens(),
        .displayConfiguration = [&displays](DisplayID id) { return displays.configuration(id); },
        .observeDisplayConfigurations =
            [&displays](std::function<void()> changed) {
                // The value in the notification is dropped, so the listener has to ask
                // displayConfiguration again for its display.
                return displays.observableConfigurations().observe(
                    [changed = std::move(changed)](const auto&) { changed(); });
            },
        .menuBarHeightEstimate = [](const Screen& screen) { return ScreenGeometry::getMenuBarHeightEstimate(screen); },
        .tooltipDelay = [&advanced] { return advanced.tooltipDelay.get(); },
        .prefersAppIcon = [&advanced] { return advanced.alwaysUseAppIconForMenuBarItems.get(); },
        .image = [this](const MenuBarItemTag& tag) { return imageCache_->image(tag); },
        .observeImages =
            [this](std::function<void()> changed) { return imageCache_->images.observe(std::move(changed)); },
        .fallbackIcon = [this](const MenuBarItem& item) { return fallbackIcon(item); },
        .itemActions =
            [weakHost, section, display](const MenuBarItem& item) {
                // The section and display are fixed when the content's sources are made; only the
                // item comes with the call.
                return ZelBarClickForwarding::actions(weakHost, {item, section, display});
            },
        .permissionsCheck = {withState([section](AppState& state) { state.hideSection(section); }),
                             withState([](AppState& state) {
                                 state.navigationState().settingsNavigationIdentifier.set(
                                     SettingsNavigationIdentifier::advanced);
                             }),
                             withState([](AppState& state) { state.activate(ActivationPolicy::regular); }),
                             withState([](AppState& state) { state.openWindow(ZelWindowIdentifier::settings); })},
    };
}

bool AppState::prepareImagesForDisplay(DisplayID display, MenuBarSectionName section) {
    return imageCache_->prepareImagesForDisplay(display, section);
}

Task<void> AppState::recaptureSection(MenuBarSectionName section, DisplayID display) {
    // Mind the argument order: this cache method takes the section first, prepareImagesForDisplay
    // the display first.
    return imageCache_->recaptureSection(section, display);
}

void AppState::hideSection(MenuBarSectionName section) {
    if (!menuBarManager_) return;
    if (MenuBarSection* named = menuBarManager_->section(section)) named->hide();
}

Task<void> AppState::waitUntilZelBarInvisible(Duration timeout) {
    // Without a menu-bar manager the task completes at once, as if the bar were already invisible.
    if (menuBarManager_) co_await menuBarManager_->zelBarPanel().waitUntilInvisible(timeout);
}

Task<std::vector<MenuBarItem>> AppState::onScreenMenuBarItems(DisplayID display) {
    // Goes through the item manager's reader, since itemReader_ is empty when the maker of the
    // managers keeps the reader itself.
    return itemManager_->reader().currentItems(display, MenuBarWindowListOption::onScreen, true);
}

bool AppState::isWindowOnAnyDisplay(WindowID window) const {
    return itemManager_->reader().bridging().isWindowOnAnyDisplay(window);
}

Task<void> AppState::clickInPlace(MenuBarItem item, std::uint32_t button) {
    co_await itemManager_->click(std::move(item), button);
}

Task<TemporaryShowResult> AppState::temporarilyShow(MenuBarItem item, std::uint32_t button,
                                                    std::optional<DisplayID> display, bool clickPromptly) {
    return itemManager_->temporarilyShow(std::move(item), button, display, clickPromptly);
}

}  // namespace vell
