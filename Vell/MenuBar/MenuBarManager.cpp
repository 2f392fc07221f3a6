/*
 * Builds the manager's panels and sections, answers questions about sections by name and governs
 * the manager's lifetime. Construction only creates the parts; start() sets up the observers and
 * then the control items, and the destructor cancels what is still running. Calls that name a
 * section go through section() and tolerate a missing one: queries give a neutral answer and
 * commands do nothing.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Platform.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Settings/GeneralSettings.h"

#include <chrono>

namespace vell {

namespace {

constexpr Duration kWallpaperDebounce = std::chrono::milliseconds(500);

}  // namespace

// Members are initialised in the order the class declares them, whatever the order written here.
// platform_, screenCapture_ and ownWindowCapture_ must be declared before the two panels, because
// panelsWindowCapture() reads the captures while the panels are being made. The search panel is
// optional and stays null without a factory; the Zel bar's factory is called unconditionally.
MenuBarManager::MenuBarManager(Dependencies dependencies)
    : platform_(dependencies.platform),
      general_(dependencies.controlItems.general),
      advanced_(dependencies.controlItems.advanced),
      hotkeys_(dependencies.hotkeys),
      displays_(dependencies.displays),
      application_(dependencies.controlItems.application),
      items_(dependencies.items),
      activation_(dependencies.activation),
      reader_(dependencies.reader),
      appearance_(dependencies.appearance),
      images_(dependencies.images),
      navigation_(dependencies.navigation),
      activeSpace_(dependencies.activeSpace),
      hotkeyActions_(dependencies.hotkeyActions),
      itemHotkeysWrites_(dependencies.itemHotkeysWrites),
      screenCapture_(dependencies.screenCapture),
      displayName_(dependencies.controlItems.displayName),
      wallpaperChangeMonitor_(WallpaperChangeMonitor::defaultIndexURL(), kWallpaperDebounce),
      presentationMonitor_({.platform = platform_, .advanced = advanced_, .zenMode = *this}),
      ownWindowCapture_(screenCapture_ ? nullptr : std::make_unique<WindowCapture>(platform_.screenCapture())),
      searchPanel_(dependencies.makeSearchPanel ? dependencies.makeSearchPanel(panelsWindowCapture()) : nullptr),
      zelBarPanel_(dependencies.makeZelBar(panelsWindowCapture())),
      sections_{makeSection(MenuBarSectionName::visible, dependencies),
                makeSection(MenuBarSectionName::hidden, dependencies),
                makeSection(MenuBarSectionName::alwaysHidden, dependencies)} {
    requireMainActor();
}

// One of the two captures is there: the constructor creates ownWindowCapture_ exactly when no
// shared screenCapture_ was passed in. Both panels therefore use the same capture.
WindowCapture& MenuBarManager::panelsWindowCapture() {
    return screenCapture_ ? screenCapture_->windowCapture() : *ownWindowCapture_;
}

// Runs during the manager's construction, so the section receives a reference to an owner that is
// not yet complete. A section may keep it, but must not rely on the whole manager until the
// constructor is done.
std::unique_ptr<MenuBarSection> MenuBarManager::makeSection(MenuBarSectionName name,
                                                            const Dependencies& dependencies) {
    return std::make_unique<MenuBarSection>(name, MenuBarSection::Dependencies{.controlItem = dependencies.controlItems,
                                                                               .owner = *this,
                                                                               .hotkeys = dependencies.hotkeys,
                                                                               .displays = dependencies.displays,
                                                                               .items = dependencies.items});
}

MenuBarManager::~MenuBarManager() {
    // The tasks go first, since the observers among them use the manager by reference and must not
    // resume into a destroyed one.
    for (TaskHandle<void>* task :
         {&displayConfigurationsObservationTask, &settingsWindowObservationTask, &appearanceConfigurationObservationTask,
          &itemCacheHotkeyObservationTask, &hideDockIconWhenTogglingObservationTask, &attentionObservationTask,
          &hideApplicationMenusActivationTask}) {
        task->cancel();
    }
    settingsWindowVisibilityCancellable.cancel();
    cancellables_.cancelAll();
    itemCacheHotkeySubscription_.cancel();
    // A reload of the item hotkeys still waiting on the main run loop must not fire once the
    // manager is gone.
    if (itemHotkeysReload_) RunLoop::main().cancel(*itemHotkeysReload_);
    // The settings pane may hold the hotkeys beyond the manager.
    for (const auto& [identifier, hotkey] : itemHotkeys.get()) hotkey->keyCombinationDidChange = nullptr;
}

// The pointer is borrowed: sections_ keeps ownership, so it is good only while the manager lives.
MenuBarSection* MenuBarManager::section(MenuBarSectionName name) const {
    requireMainActor();
    for (const auto& section : sections_) {
        if (section->name() == name) return section.get();
    }
    return nullptr;
}

ControlItem* MenuBarManager::controlItem(MenuBarSectionName name) const {
    requireMainActor();
    MenuBarSection* found = section(name);
    return found ? &found->controlItem() : nullptr;
}

bool MenuBarManager::isEnabled(MenuBarSectionName name) const {
    requireMainActor();
    const MenuBarSection* named = section(name);
    return named && named->isEnabled();
}

// A missing section counts as hidden, so callers that act on shown sections pass over it.
// isEnabled answers false in the same case.
bool MenuBarManager::isHidden(MenuBarSectionName name) const {
    requireMainActor();
    const MenuBarSection* named = section(name);
    return !named || named->isHidden();
}

std::shared_ptr<Hotkey> MenuBarManager::hotkey(MenuBarSectionName name) const {
    requireMainActor();
    const MenuBarSection* named = section(name);
    return named ? named->hotkey() : nullptr;
}

void MenuBarManager::show(MenuBarSectionName name, bool byHotkey) {
    requireMainActor();
    if (MenuBarSection* named = section(name)) named->show(byHotkey);
}

void MenuBarManager::hide(MenuBarSectionName name) {
    requireMainActor();
    if (MenuBarSection* named = section(name)) named->hide();
}

void MenuBarManager::toggle(MenuBarSectionName name, bool byHotkey) {
    requireMainActor();
    if (MenuBarSection* named = section(name)) named->toggle(byHotkey);
}

// Asks the visible section too, not just the two that can be concealed by zen mode.
bool MenuBarManager::isAnySectionShown() const {
    requireMainActor();
    for (const auto& section : sections_) {
        if (!section->isHidden()) return true;
    }
    return false;
}

// The order matters: each control item must have been set up before its state is copied into the
// section's desired state.
void MenuBarManager::start() {
    requireMainActor();
    isStarted_ = true;
    configureCancellables();
    for (const auto& section : sections_) {
        section->start();
        ControlItem& controlItem = section->controlItem();
        // Only the visible section's control item depends on the icon setting; the others are not
        // added from here.
        if (section->name() == MenuBarSectionName::visible) controlItem.addToMenuBar(general_.showZelIcon.get());
        controlItem.configureCancellables();
        // Starts the desired state from what the control item holds now, so that a later change of
        // the display configurations re-applies that state and not an unset one.
        section->desiredState.set(controlItem.state.get());
    }
    loadItemHotkeys();
    observeItemCacheForHotkeys();
}

}  // namespace vell
