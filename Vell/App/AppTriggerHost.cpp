/*
 * Answers the triggers manager by reaching through the application state to its managers at each
 * call, so nothing is cached here and an answer reflects their state at that moment. Menu bar
 * items leave as identifier strings built from their tags. Trigger moves, image captures and the
 * authorization request return the task of the manager that carries them out.
 */
#include "Vell/App/AppTriggerHost.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/App/AppState.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

namespace vell {

// Gives one entry per managed item, in the cache's order and with duplicates kept. An empty cache
// gives an empty list.
std::vector<TriggerMoveHost::PresentItem> AppTriggerHost::presentItems() const {
    requireMainActor();
    std::vector<PresentItem> present;
    for (const MenuBarItem& item : appState_.itemManager().currentItemCache().managedItems()) {
        present.push_back({item.tag.tagIdentifier(), item.tag.baseTagIdentifier()});
    }
    return present;
}

std::vector<std::string> AppTriggerHost::sectionItemIdentifiers(MenuBarSectionName section) const {
    requireMainActor();
    std::vector<std::string> identifiers;
    for (const MenuBarItem& item : appState_.itemManager().currentItemCache().items(section)) {
        identifiers.push_back(item.tag.tagIdentifier());
    }
    return identifiers;
}

Subscription AppTriggerHost::observeItemCache(std::function<void()> observer) const {
    return appState_.itemManager().observeItemCache(std::move(observer));
}

bool AppTriggerHost::isAlwaysHiddenSectionEnabled() const {
    return appState_.settings().advanced().enableAlwaysHiddenSection.get();
}

Subscription AppTriggerHost::observeAlwaysHiddenSectionSetting(std::function<void(bool)> observer) const {
    requireMainActor();
    // The setting reports a const bool reference, so the observer, which takes a plain bool, is
    // wrapped and moved into the closure.
    return appState_.settings().advanced().enableAlwaysHiddenSection.observable().observe(
        [observer = std::move(observer)](const bool& enabled) { observer(enabled); });
}

bool AppTriggerHost::alwaysHiddenControlItemHasWindow() const {
    requireMainActor();
    const MenuBarManager* menuBar = appState_.menuBarManager();
    const MenuBarSection* section = menuBar ? menuBar->section(MenuBarSectionName::alwaysHidden) : nullptr;
    // A missing menu-bar manager, a missing section and a control item whose window is unset all
    // give false, so false alone does not tell which of them holds.
    return section && section->controlItem().window.get().has_value();
}

void AppTriggerHost::updateTriggerControlledItems(const std::set<std::string>& identifiers) {
    requireMainActor();
    appState_.itemManager().updateTriggerControlledItems(identifiers);
}

// Not a coroutine itself: the main-actor check runs at the call, not when the returned task is
// awaited.
Task<std::unordered_map<std::string, ImageRef>> AppTriggerHost::captureImagesByIdentifier(
    std::unordered_set<std::string> identifiers) {
    requireMainActor();
    return appState_.imageCache().captureImagesByIdentifier(std::move(identifiers));
}

std::unordered_set<std::string> AppTriggerHost::attentionDetectionItemIdentifiers() const {
    return appState_.imageCache().attentionDetectionItemIdentifiers();
}

void AppTriggerHost::setAttentionDetectionItemIdentifiers(std::unordered_set<std::string> identifiers) {
    requireMainActor();
    appState_.imageCache().setAttentionDetectionItemIdentifiers(std::move(identifiers));
}

// Collecting into a set sorts the identifiers and merges tags that share one, so the count can be
// lower than the number of tags.
std::set<std::string> AppTriggerHost::identifiersSeekingAttention() const {
    requireMainActor();
    std::set<std::string> identifiers;
    for (const MenuBarItemTag& tag : appState_.imageCache().tagsSeekingAttention.get()) {
        identifiers.insert(tag.tagIdentifier());
    }
    return identifiers;
}

// The identifier and options are taken by value and moved on, so the caller's own copies need not
// outlive the call.
Task<TriggerMoveHost::TriggerMoveResult> AppTriggerHost::moveItemForTrigger(std::string identifier,
                                                                           MenuBarSectionName section,
                                                                           MoveOptions options) {
    requireMainActor();
    return appState_.itemManager().moveItemForTrigger(std::move(identifier), section, std::move(options));
}

Task<void> AppTriggerHost::requestNotificationAuthorization() {
    requireMainActor();
    return appState_.userNotificationManager().requestAuthorization();
}

void AppTriggerHost::addNotification(const UserNotificationRequest& request) {
    requireMainActor();
    appState_.userNotificationManager().add(request);
}

}  // namespace vell
