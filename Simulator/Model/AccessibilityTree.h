#pragma once

#include "Simulator/Model/AccessibilityElement.h"
#include "Simulator/Model/AccessibilityValue.h"
#include "Simulator/Model/ApplicationMenus.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::sim {

class World;
struct StatusItem;
struct Window;

// The actions the trees offer: status items are pressed (and show their menu when they have one), windows
// raised.
namespace accessibilityActions {
inline constexpr std::string_view press = "AXPress";
inline constexpr std::string_view showMenu = "AXShowMenu";
inline constexpr std::string_view raise = "AXRaise";
}  // namespace accessibilityActions

struct AccessibilityAttribute {
    std::string name;
    std::optional<AccessibilityValue> value;  // none while the element has no value for it
    bool settable = false;
};

// The accessibility trees of the world's applications, worked out from the world as it is now:
//
//   application ─ "AXMenuBar" (ordinary applications) ─ one "AXMenuBarItem" per application menu
//               ├ "AXExtrasMenuBar" (while it has status items) ─ one "AXMenuBarItem" per status item it made
//               │   or Control Center shows for it; Control Center's own bar lists the items it shows for others
//               │   only at its generic slots (windows titled "Item-<n>")
//               └ "AXWindows" ─ its ordinary windows, front to back
//
// and the system-wide element. Attributes planted on an element come after its own, replacing any of the
// same name.
class AccessibilityTree {
public:
    explicit AccessibilityTree(const World& world) : world_(world) {}

    bool exists(const AccessibilityElement& element) const;
    // Every attribute of the element, in order; none when it does not exist.
    std::vector<AccessibilityAttribute> attributes(const AccessibilityElement& element) const;
    std::optional<AccessibilityAttribute> attribute(const AccessibilityElement& element, std::string_view name) const;

    // None when the element does not exist.
    std::vector<std::string> actionNames(const AccessibilityElement& element) const;
    // The platform's short text for an action ("press" for "AXPress").
    static std::string actionDescription(std::string_view action);

    // What a hit test finds at a point of the global space: a status item, except where the frontmost
    // application's menus hold the active bar; in a menu-bar strip, the frontmost application's menu under the
    // point or else its menu bar; an ordinary window. None over anything else.
    std::optional<AccessibilityElement> elementAt(Point point) const;

    // What an element stands for, when it exists. An item Control Center shows for another application has an
    // element under either process.
    const StatusItem* statusItemOf(const AccessibilityElement& element) const;
    const Window* windowOf(const AccessibilityElement& element) const;

private:
    std::vector<AccessibilityAttribute> ownAttributes(const AccessibilityElement& element) const;
    std::vector<AccessibilityAttribute> systemWideAttributes() const;
    std::vector<AccessibilityAttribute> applicationAttributes(Pid pid) const;
    std::vector<AccessibilityAttribute> menuBarAttributes(Pid pid) const;
    std::vector<AccessibilityAttribute> menuBarItemAttributes(Pid pid, std::size_t index) const;
    std::vector<AccessibilityAttribute> extrasMenuBarAttributes(Pid pid) const;
    std::vector<AccessibilityAttribute> statusItemAttributes(const StatusItem& item, Pid pid) const;
    std::vector<AccessibilityAttribute> windowAttributes(const Window& window) const;

    bool hasMenuBar(Pid pid) const;
    // The application's menus on the active menu bar; none without one.
    std::vector<ApplicationMenu> menusOf(Pid pid) const;
    // The items in the application's extras bar; none when it offers no bar.
    std::vector<const StatusItem*> statusItemsOf(Pid pid) const;
    std::vector<const Window*> windowsOf(Pid pid) const;
    std::optional<AccessibilityElement> menuBarElementAt(Point point) const;
    // Whether the point lies on the active bar from its left edge to the end of the frontmost application's last
    // menu: a status item, however long, never covers that part.
    bool isOverApplicationMenus(Point point) const;

    const World& world_;
};

}  // namespace vell::sim
