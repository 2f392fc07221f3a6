/*
 * Answers which accessibility elements exist, what attributes and actions they have and which one
 * lies at a point. An element is only a key of kind, process and number; statusItemOf and windowOf
 * resolve it to an object, while menusOf, statusItemsOf and windowsOf supply the lists that the
 * trees are built from. Nothing is cached, so an answer fits the world at the moment of the call
 * and may be outdated once the world changes.
 */
#include "Simulator/Model/AccessibilityTree.h"

#include "Simulator/Model/World.h"

#include <algorithm>

namespace vell::sim {

using namespace accessibilityActions;

namespace {

// Control Center's windows for the items it shows for others: "Item-" and decimal digits.
bool isGenericSlot(const std::optional<std::string>& title) {
    constexpr std::string_view prefix = "Item-";
    // The length test matters because all_of is true for an empty range: "Item-" alone would
    // otherwise pass. "Item-12" passes and "Item-1a" does not.
    if (!title || !title->starts_with(prefix) || title->size() == prefix.size()) return false;
    return std::all_of(title->begin() + prefix.size(), title->end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool AccessibilityTree::exists(const AccessibilityElement& element) const {
    switch (element.kind) {
        case AccessibilityElementKind::systemWide: return true;
        case AccessibilityElementKind::application:
        // An extras bar exists for any running process, even one without items.
        case AccessibilityElementKind::extrasMenuBar: return world_.process(element.pid) != nullptr;
        case AccessibilityElementKind::menuBar: return hasMenuBar(element.pid);
        // Menus are numbered by position: with the seven menus applicationMenus lays out, 0 to 6
        // exist. With no active bar or a hidden main menu the list is empty and no number does.
        case AccessibilityElementKind::menuBarItem: return element.number < menusOf(element.pid).size();
        case AccessibilityElementKind::statusItem: return statusItemOf(element) != nullptr;
        case AccessibilityElementKind::window: return windowOf(element) != nullptr;
    }
    return false;
}

std::vector<AccessibilityAttribute> AccessibilityTree::attributes(const AccessibilityElement& element) const {
    // Attributes planted on an element that does not exist stay unseen until it does.
    if (!exists(element)) return {};
    std::vector<AccessibilityAttribute> all = ownAttributes(element);
    const auto& planted = world_.accessibility().plantedAttributes;
    const auto found = planted.find(element);
    if (found == planted.end()) return all;
    for (const auto& [name, attribute] : found->second) {
        // Erasing before appending moves a replaced attribute to the end and swaps its settable
        // flag along with its value. Planted attributes follow in name order, as the map keeps
        // them.
        std::erase_if(all, [&](const AccessibilityAttribute& own) { return own.name == name; });
        all.push_back({name, attribute.value, attribute.settable});
    }
    return all;
}

std::optional<AccessibilityAttribute> AccessibilityTree::attribute(const AccessibilityElement& element,
                                                                   std::string_view name) const {
    // The whole list is built for one name so that planted values win here too. It is a temporary
    // of this loop, so the match can be moved out.
    for (AccessibilityAttribute& attribute : attributes(element)) {
        if (attribute.name == name) return std::move(attribute);
    }
    return std::nullopt;
}

std::vector<std::string> AccessibilityTree::actionNames(const AccessibilityElement& element) const {
    if (!exists(element)) return {};
    switch (element.kind) {
        case AccessibilityElementKind::statusItem: {
            const StatusItem* item = statusItemOf(element);
            // Showing a menu is offered only while the item has menu entries.
            if (item && !item->menu.empty()) return {std::string(press), std::string(showMenu)};
            return {std::string(press)};
        }
        case AccessibilityElementKind::window: return {std::string(raise)};
        default: return {};
    }
}

std::string AccessibilityTree::actionDescription(std::string_view action) {
    if (action == press) return "press";
    if (action == showMenu) return "show menu";
    if (action == raise) return "raise";
    return {};
}

std::optional<AccessibilityElement> AccessibilityTree::elementAt(Point point) const {
    // Only the window found here counts; when its role yields no element, nothing beneath it is
    // tried.
    const Window* window = world_.windows().windowAt(point);
    if (!window) return std::nullopt;
    switch (window->role) {
        case WindowRole::statusItem: {
            // An item's window can reach under the application's menus, and there the menus take
            // the hit.
            if (isOverApplicationMenus(point)) return menuBarElementAt(point);
            const StatusItem* item = world_.statusItemWithWindow(window->number);
            // The item is named under its owner, even when it is shown for another application.
            // Each window with the status item role needs an item, as the lookup is not tested.
            return AccessibilityElement::statusItem(item->owner, item->id);
        }
        case WindowRole::menuBar: return menuBarElementAt(point);
        case WindowRole::ordinary: return AccessibilityElement::window(window->owner, window->number);
        default: return std::nullopt;
    }
}

// Does not check that the point is on a bar; elementAt has established that. Menu frames are those
// on the active bar, so a point that misses them all yields the bar itself.
std::optional<AccessibilityElement> AccessibilityTree::menuBarElementAt(Point point) const {
    const auto frontmost = world_.frontmost();
    if (!frontmost || !hasMenuBar(*frontmost)) return std::nullopt;
    const auto menus = menusOf(*frontmost);
    const auto menu = std::find_if(menus.begin(), menus.end(), [&](const ApplicationMenu& m) { return m.frame.contains(point); });
    if (menu == menus.end()) return AccessibilityElement::menuBar(*frontmost);
    // The position in the list is the element's number, matching the numbering in
    // menuBarAttributes.
    return AccessibilityElement::menuBarItem(*frontmost, static_cast<std::size_t>(menu - menus.begin()));
}

bool AccessibilityTree::isOverApplicationMenus(Point point) const {
    const Display* bar = world_.display(world_.activeMenuBarDisplay());
    const auto frontmost = world_.frontmost();
    // In a full-screen space the menus claim no part of the bar, so status items are hit there as
    // usual.
    if (!bar || bar->isInFullScreenSpace() || !frontmost) return false;
    const auto menus = menusOf(*frontmost);
    if (menus.empty()) return false;
    const Rect strip = bar->menuBarFrame();
    // The strip starts at the bar's edge and not at the first menu, so the inset before it is
    // covered too: with the edge at 0 and the last menu ending at 328, it spans 0 to 328.
    return makeRect(strip.minX(), strip.minY(), menus.back().frame.maxX() - strip.minX(), strip.height()).contains(point);
}

const StatusItem* AccessibilityTree::statusItemOf(const AccessibilityElement& element) const {
    if (element.kind != AccessibilityElementKind::statusItem) return nullptr;
    const StatusItem* item = world_.statusItem(element.number);
    // The number alone is not enough: an id paired with an unrelated process resolves to nothing.
    return item && (item->owner == element.pid || item->hostedFor == element.pid) ? item : nullptr;
}

const Window* AccessibilityTree::windowOf(const AccessibilityElement& element) const {
    if (element.kind != AccessibilityElementKind::window) return nullptr;
    const Window* window = world_.windows().find(static_cast<WindowNumber>(element.number));
    // The role test keeps menu-bar and status item windows from being addressed as windows.
    return window && window->owner == element.pid && window->role == WindowRole::ordinary ? window : nullptr;
}

bool AccessibilityTree::hasMenuBar(Pid pid) const {
    const Process* process = world_.process(pid);
    return process && process->activationPolicy == ActivationPolicy::regular;
}

std::vector<ApplicationMenu> AccessibilityTree::menusOf(Pid pid) const {
    const Display* bar = world_.display(world_.activeMenuBarDisplay());
    // hasMenuBar comes before the dereference because it also proves that the process exists.
    if (!bar || !hasMenuBar(pid) || world_.process(pid)->mainMenuHidden) return {};
    return applicationMenus(*world_.process(pid), *bar);
}

std::vector<const StatusItem*> AccessibilityTree::statusItemsOf(Pid pid) const {
    const Process* process = world_.process(pid);
    if (!process || !process->hasExtrasMenuBar) return {};
    std::vector<const StatusItem*> items;
    for (const StatusItem& item : world_.statusItems()) {
        // An item hosted for another application is left out of its owner's bar unless it sits in
        // a generic slot, in which case both processes list it. The window is looked up only for
        // hosted items and must exist then.
        const bool ownItem = item.owner == pid && (!item.hostedFor || isGenericSlot(world_.windows().find(item.window)->title));
        if (ownItem || item.hostedFor == pid) items.push_back(&item);
    }
    return items;
}

std::vector<const Window*> AccessibilityTree::windowsOf(Pid pid) const {
    std::vector<const Window*> windows;
    for (const WindowNumber number : world_.windows().frontToBack()) {
        const Window* window = world_.windows().find(number);
        // Filtering keeps the stacking order, on which the attribute builders rely when they take
        // front() as the main window.
        if (window->owner == pid && window->role == WindowRole::ordinary) windows.push_back(window);
    }
    return windows;
}

}  // namespace vell::sim
