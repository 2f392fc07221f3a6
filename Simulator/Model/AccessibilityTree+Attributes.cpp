/*
 * Builds the attribute list that each kind of accessibility element reports of itself, computed
 * afresh from the world on every call. ownAttributes picks the builder by kind, and the builders
 * tie the trees together by naming other elements as parent, children or windows instead of
 * holding pointers. Several builders dereference their lookups untested, so an element has to pass
 * exists() first; attributes() sees to that, then lays planted attributes over the result.
 */
#include "Simulator/Model/AccessibilityTree.h"

#include "Simulator/Model/World.h"

namespace vell::sim {

namespace {

using Attributes = std::vector<AccessibilityAttribute>;
using Element = AccessibilityElement;

// An empty input becomes an attribute without a value, so its name stays in the list while there
// is nothing to point at.
std::optional<AccessibilityValue> elementOrNone(const std::optional<Element>& element) {
    if (!element) return std::nullopt;
    return AccessibilityValue(*element);
}

// "AXPosition", "AXSize" and "AXFrame" of something with a frame.
void addGeometry(Attributes& attributes, const std::optional<Rect>& frame, bool settable = false) {
    // All three names are still listed without a frame, but as not settable, whatever the caller
    // asked for.
    if (!frame) {
        attributes.push_back({"AXPosition", std::nullopt});
        attributes.push_back({"AXSize", std::nullopt});
        attributes.push_back({"AXFrame", std::nullopt});
        return;
    }
    attributes.push_back({"AXPosition", AccessibilityValue(frame->origin), settable});
    attributes.push_back({"AXSize", AccessibilityValue(frame->size), settable});
    // The frame stays read-only even where position and size are settable.
    attributes.push_back({"AXFrame", AccessibilityValue(*frame)});
}

}  // namespace

// Expects an element for which exists() holds; otherwise the dereferences below and in the
// application builder would meet null.
std::vector<AccessibilityAttribute> AccessibilityTree::ownAttributes(const AccessibilityElement& element) const {
    switch (element.kind) {
        case AccessibilityElementKind::systemWide: return systemWideAttributes();
        case AccessibilityElementKind::application: return applicationAttributes(element.pid);
        case AccessibilityElementKind::menuBar: return menuBarAttributes(element.pid);
        case AccessibilityElementKind::menuBarItem: return menuBarItemAttributes(element.pid, element.number);
        case AccessibilityElementKind::extrasMenuBar: return extrasMenuBarAttributes(element.pid);
        // The element's own pid is passed on, not the item's owner: an item shown for another
        // application can be reached under either process, and its parent must be the extras bar
        // of the process it was asked under.
        case AccessibilityElementKind::statusItem: return statusItemAttributes(*statusItemOf(element), element.pid);
        case AccessibilityElementKind::window: return windowAttributes(*windowOf(element));
    }
    // Only a kind without a case above gets here.
    return {};
}

std::vector<AccessibilityAttribute> AccessibilityTree::systemWideAttributes() const {
    const auto frontmost = world_.frontmost();
    // The focused application is the frontmost one; with none in front the attribute stays,
    // without a value.
    return {{"AXRole", "AXSystemWide"},
            {"AXRoleDescription", "system wide"},
            {"AXFocusedApplication", elementOrNone(frontmost ? std::optional(Element::application(*frontmost)) : std::nullopt)}};
}

std::vector<AccessibilityAttribute> AccessibilityTree::applicationAttributes(Pid pid) const {
    const Process& process = *world_.process(pid);
    const auto windows = windowsOf(pid);
    AccessibilityValue::List windowElements;
    // windowsOf goes front to back, so this list has the same order and its first entry is the
    // application's frontmost ordinary window.
    for (const Window* window : windows) windowElements.push_back(Element::window(pid, window->number));
    AccessibilityValue::List children;
    // Children are the menu bar, if there is one, and then the windows. The extras bar is not
    // among them and is reached only through its own attribute below.
    if (hasMenuBar(pid)) children.push_back(Element::menuBar(pid));
    children.insert(children.end(), windowElements.begin(), windowElements.end());
    // The same window serves as main and as focused window, even while another application is in
    // front.
    const auto firstWindow = windows.empty() ? std::nullopt : std::optional(Element::window(pid, windows.front()->number));
    // exists() accepts an extras bar for any running process, but the application points to it
    // only while it has items to list.
    const bool hasItems = !statusItemsOf(pid).empty();
    // Only "AXFrontmost" and "AXEnhancedUserInterface" are marked settable. Comparing the optional
    // frontmost process with the pid gives false when nothing is in front.
    return {{"AXRole", "AXApplication"},
            {"AXRoleDescription", "application"},
            {"AXTitle", process.name},
            {"AXChildren", children},
            {"AXMenuBar", elementOrNone(hasMenuBar(pid) ? std::optional(Element::menuBar(pid)) : std::nullopt)},
            {"AXExtrasMenuBar", elementOrNone(hasItems ? std::optional(Element::extrasMenuBar(pid)) : std::nullopt)},
            {"AXWindows", windowElements},
            {"AXMainWindow", elementOrNone(firstWindow)},
            {"AXFocusedWindow", elementOrNone(firstWindow)},
            {"AXFrontmost", world_.frontmost() == pid, true},
            {"AXHidden", false},
            {"AXEnhancedUserInterface", world_.accessibility().enhancedUserInterface.contains(pid), true}};
}

std::vector<AccessibilityAttribute> AccessibilityTree::menuBarAttributes(Pid pid) const {
    AccessibilityValue::List menus;
    const auto applicationMenus = menusOf(pid);
    // A menu is identified by its position alone, and menuBarItemAttributes looks it up again in a
    // new list, so menusOf has to keep a steady order.
    for (std::size_t index = 0; index < applicationMenus.size(); ++index) menus.push_back(Element::menuBarItem(pid, index));
    // There may be no display with the active menu bar; the geometry then has no values. An
    // application whose main menu is hidden keeps its bar and frame but has no children.
    const Display* bar = world_.display(world_.activeMenuBarDisplay());
    Attributes attributes{{"AXRole", "AXMenuBar"},
                          {"AXRoleDescription", "menu bar"},
                          {"AXParent", Element::application(pid)},
                          {"AXChildren", menus},
                          {"AXEnabled", true}};
    addGeometry(attributes, bar ? std::optional(bar->menuBarFrame()) : std::nullopt);
    return attributes;
}

std::vector<AccessibilityAttribute> AccessibilityTree::menuBarItemAttributes(Pid pid, std::size_t index) const {
    // Copied because menusOf returns a temporary list, into which a reference would dangle. An
    // index past the end makes at() throw, which exists() prevents by testing the same bound.
    const ApplicationMenu menu = menusOf(pid).at(index);
    Attributes attributes{{"AXRole", "AXMenuBarItem"},
                          {"AXRoleDescription", "menu bar item"},
                          {"AXTitle", menu.title},
                          {"AXParent", Element::menuBar(pid)},
                          {"AXEnabled", true},
                          {"AXSelected", false}};
    addGeometry(attributes, menu.frame);
    return attributes;
}

std::vector<AccessibilityAttribute> AccessibilityTree::extrasMenuBarAttributes(Pid pid) const {
    AccessibilityValue::List items;
    // The children carry the pid of the bar, not of the item's owner, so that parent and child
    // agree for items shown on behalf of another process.
    for (const StatusItem* item : statusItemsOf(pid)) items.push_back(Element::statusItem(pid, item->id));
    return {{"AXRole", "AXMenuBar"},
            {"AXRoleDescription", "menu bar"},
            {"AXParent", Element::application(pid)},
            {"AXChildren", items}};
}

std::vector<AccessibilityAttribute> AccessibilityTree::statusItemAttributes(const StatusItem& item, Pid pid) const {
    // The item's window has to be in the world's window list, as the result is dereferenced at
    // once.
    const Window& window = *world_.windows().find(item.window);
    // The offset moves the reported frame away from the real window and leaves its size alone: a
    // window at (1200, 0) with an offset of (3, 2) is reported at (1203, 2).
    const Rect frame = makeRect(window.bounds.minX() + item.axOffset.x, window.bounds.minY() + item.axOffset.y,
                                window.bounds.width(), window.bounds.height());
    const auto openMenu = world_.openMenuItem();
    // The item counts as enabled only when both its button and its accessibility flag say so, and
    // as selected while its menu is the open one.
    Attributes attributes{{"AXRole", "AXMenuBarItem"},
                          {"AXSubrole", "AXMenuExtra"},
                          {"AXRoleDescription", "menu extra"},
                          {"AXTitle", item.button.title},
                          {"AXIdentifier", item.autosaveName},
                          {"AXHelp", std::nullopt},
                          {"AXEnabled", item.button.enabled && item.axEnabled},
                          {"AXSelected", openMenu == item.id},
                          {"AXParent", Element::extrasMenuBar(pid)}};
    addGeometry(attributes, frame);
    return attributes;
}

std::vector<AccessibilityAttribute> AccessibilityTree::windowAttributes(const Window& window) const {
    // The front window is recognised by address below, so the argument must be the world's own
    // object and not a copy. front() needs a non-empty list, which holds while this window is part
    // of the front-to-back order.
    const auto windows = windowsOf(window.owner);
    Attributes attributes{{"AXRole", "AXWindow"},
                          {"AXSubrole", "AXStandardWindow"},
                          {"AXRoleDescription", "standard window"},
                          {"AXTitle", window.title.value_or("")},
                          {"AXParent", Element::application(window.owner)},
                          {"AXMain", windows.front() == &window},
                          {"AXMinimized", false}};
    // Of the elements built here, only windows offer a settable position and size.
    addGeometry(attributes, window.bounds, true);
    return attributes;
}

}  // namespace vell::sim
