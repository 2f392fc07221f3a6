/*
 * Lets accessibility clients change and press things in the simulated world, and keeps the record
 * of which applications are trusted to do so. Requests are checked against a fresh accessibility
 * tree first, and the work is then handed to the ordinary window, activation and click code, so
 * that a press has the effects of a real click. Planted attributes sit in front of the real ones:
 * setting one changes the stored value and nothing else. Trust and prompt counts are kept by
 * bundle identifier, so processes of one bundle share them.
 */
#include "Simulator/Model/AccessibilityTree.h"
#include "Simulator/Model/World.h"

#include <algorithm>

namespace vell::sim {

namespace {

// Pressing an item through accessibility clicks it once, as a plain left press and release at its middle would.
Event accessibilityClickEvent(const Window& itemWindow, EventType type) {
    Event event = Event::mouse(type, {itemWindow.bounds.midX(), itemWindow.bounds.midY()}, MouseButton::left);
    event.setIntegerField(EventField::mouseEventClickState, 1);
    event.setIntegerField(EventField::windowServerWindowNumber, itemWindow.number);
    return event;
}

}  // namespace

AXErrorCode World::setAccessibilityAttribute(const AccessibilityElement& element, std::string_view name,
                                             const AccessibilityValue& value) {
    const AccessibilityTree tree(*this);
    if (!tree.exists(element)) return AXErrorCode::invalidUIElement;
    const auto attribute = tree.attribute(element, name);
    if (!attribute) return AXErrorCode::attributeUnsupported;
    if (!attribute->settable) return AXErrorCode::illegalArgument;
    // A planted attribute must be tried before the switch, or setting a planted position would
    // move the real window. Its settable flag stays as it was planted.
    if (const auto planted = accessibility_.plantedAttributes.find(element);
        planted != accessibility_.plantedAttributes.end() && planted->second.contains(std::string(name))) {
        planted->second.at(std::string(name)).value = value;
        return AXErrorCode::success;
    }
    switch (element.kind) {
        case AccessibilityElementKind::application: return setApplicationAttribute(element.pid, name, value);
        case AccessibilityElementKind::window: return setWindowAttribute(static_cast<WindowNumber>(element.number), name, value);
        default: return AXErrorCode::illegalArgument;
    }
}

// Expects a boolean and refuses any other type. Setting AXFrontmost to false succeeds without
// effect, because an application gives up the front when another is activated.
AXErrorCode World::setApplicationAttribute(Pid pid, std::string_view name, const AccessibilityValue& value) {
    const bool* flag = value.as<bool>();
    if (!flag) return AXErrorCode::illegalArgument;
    if (name == "AXFrontmost" && *flag) activate(pid);
    if (name == "AXEnhancedUserInterface" && *flag) accessibility_.enhancedUserInterface.insert(pid);
    if (name == "AXEnhancedUserInterface" && !*flag) accessibility_.enhancedUserInterface.erase(pid);
    return AXErrorCode::success;
}

AXErrorCode World::setWindowAttribute(WindowNumber number, std::string_view name, const AccessibilityValue& value) {
    // The number must belong to an existing window, as the result of find is used unchecked; the
    // caller's exists test ensures that.
    Window& window = *windows_.find(number);
    if (name == "AXPosition" && value.as<Point>()) {
        window.bounds.origin = *value.as<Point>();
        return AXErrorCode::success;
    }
    if (name == "AXSize" && value.as<Size>()) {
        window.bounds.size = *value.as<Size>();
        return AXErrorCode::success;
    }
    return AXErrorCode::illegalArgument;
}

// Pressing an item does what a click without Command does; showing its menu only ever opens it.
AXErrorCode World::performAccessibilityAction(const AccessibilityElement& element, std::string_view action) {
    const AccessibilityTree tree(*this);
    if (!tree.exists(element)) return AXErrorCode::invalidUIElement;
    const auto actions = tree.actionNames(element);
    if (std::find(actions.begin(), actions.end(), action) == actions.end()) return AXErrorCode::actionUnsupported;
    if (action == accessibilityActions::raise) {
        windows_.raise(static_cast<WindowNumber>(element.number));
        activate(element.pid);
        return AXErrorCode::success;
    }
    // From here on the element has to be a status item, since raise has already returned above.
    const StatusItem& item = *tree.statusItemOf(element);
    // Read before closeMenu, after which it could no longer be told whose menu was open.
    const bool itsMenuWasOpen = openMenuItem() == item.id;
    if (action == accessibilityActions::showMenu && itsMenuWasOpen) return AXErrorCode::success;
    closeMenu();
    // A press on an item whose menu is open ends with the menu closed, as a second click would. If
    // another item's menu was open, that one is closed and the press goes on to click this item.
    if (itsMenuWasOpen) return AXErrorCode::success;
    const Window& itemWindow = *windows_.find(item.window);
    // The press comes first and the release second, both at the middle of the item's window and
    // with a click count of 1, so the item sees one complete click.
    clickItem(item, accessibilityClickEvent(itemWindow, EventType::leftMouseDown));
    releaseOverItem(accessibilityClickEvent(itemWindow, EventType::leftMouseUp));
    return AXErrorCode::success;
}

// Planting the same name on the same element again replaces both the value and the settable flag.
void World::plantAccessibilityAttribute(const AccessibilityElement& element, std::string name,
                                        std::optional<AccessibilityValue> value, bool settable) {
    accessibility_.plantedAttributes[element][std::move(name)] = {std::move(value), settable};
}

void World::postApplicationAccessibilityNotification(ApplicationAccessibilityNotification notification) {
    applicationAccessibilityNotifications_.push_back(std::move(notification));
}

// Sent through the world's general notifications, with the element, the notification's name and
// its info as the payload.
void World::postAccessibilityNotification(const AccessibilityElement& element, std::string_view name,
                                          const AccessibilityValue& info) {
    notify(notifications::accessibilityNotification, {{"element", element}, {"notification", name}, {"info", info}});
}

void World::setAccessibilityTrusted(const std::string& bundleIdentifier, bool trusted) {
    if (trusted) {
        accessibility_.trustedBundleIdentifiers.insert(bundleIdentifier);
    } else {
        accessibility_.trustedBundleIdentifiers.erase(bundleIdentifier);
    }
}

// Asking with a prompt counts the prompt but grants nothing: the answer stays false until
// setAccessibilityTrusted is called. An unknown process is refused without a count, as it has no
// bundle identifier to count under.
bool World::checkAccessibilityTrust(Pid pid, bool prompt) {
    const Process* asking = process(pid);
    if (!asking) return false;
    if (accessibility_.trustedBundleIdentifiers.contains(asking->bundleIdentifier)) return true;
    if (prompt) ++accessibility_.promptCounts[asking->bundleIdentifier];
    return false;
}

int World::accessibilityPromptCount(const std::string& bundleIdentifier) const {
    const auto found = accessibility_.promptCounts.find(bundleIdentifier);
    return found == accessibility_.promptCounts.end() ? 0 : found->second;
}

}  // namespace vell::sim
