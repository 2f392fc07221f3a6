/*
 * Makes the system status item behind one control item, wires it up, and takes it off the bar
 * again. Creation seeds the stored keys first, then names the item, attaches the click action and
 * publishes its visibility. Removal carries the stored position across, so a later item with the
 * same autosave name can stand in the same place.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/StatusBar/StatusBar.h"

namespace vell {

ControlItem::StatusItemStorage::StatusItemStorage(ControlItem& controlItem)
    : controlItem_(controlItem), statusItem_(makeStatusItem(controlItem)), writes_(*statusItem_) {
    statusItem_->setAutosaveName(std::string(controlItem.autosaveName()));
    statusItem_->setAction([&controlItem](const Event& currentEvent) { controlItem.performAction(currentEvent); });
    statusItem_->sendActionOn(eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::rightMouseUp));
    controlItem.isStatusItemVisible_.set(statusItem_->isVisible());
    // The person may take the item out of the bar; the system tells, and the control item publishes it as its own
    // change.
    statusItem_->setVisibilityChangeHandler([&controlItem, storage = this] {
        const bool visible = storage->statusItem_->isVisible();
        // Noted before publishing, so that writes made by whoever hears the change are compared
        // with what the bar now shows.
        storage->writes_.noteVisible(visible);
        controlItem.isStatusItemVisible_.set(visible);
    });
}

std::unique_ptr<StatusItem> ControlItem::StatusItemStorage::makeStatusItem(ControlItem& controlItem) {
    controlItem.seedStatusItemDefaults(controlItem.identifier());
    return controlItem.dependencies_.statusBar.statusItem(kCreationLength);
}

ControlItem::StatusItemStorage::~StatusItemStorage() {
    if (!isDisposed_) removeFromStatusBar();
}

void ControlItem::StatusItemStorage::removeFromStatusBar() {
    // The name is copied because it is still needed after the item has left the bar.
    const std::string name = statusItem_->autosaveName();
    const std::optional<double> position = controlItem_.statusItemDefaultsValue(kPreferredPosition, name);
    controlItem_.dependencies_.statusBar.removeStatusItem(*statusItem_);
    controlItem_.setStatusItemDefaultsValue(position, kPreferredPosition, name);
}

}  // namespace vell
