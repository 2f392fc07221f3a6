/*
 * Decides which entries of a menu are visible, which one a key press picks, and how a choice
 * becomes an action. popUp hands the menu to the installed presenter, wraps that wait in begin and
 * end notifications, and sends the action of the item that comes back. The notifications go
 * through one subject shared by all menus. Items are stored by value, and the lookups return
 * pointers into that storage, so those pointers last only while the item list is unchanged.
 */
#include "Platform/AppKit/Menu.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/MenuPresenter.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/RunLoop.h"

namespace vell {

namespace {

// Whether `alternate` stands in for `primary` while Option is held.
bool isAlternateOf(const MenuItem& alternate, const MenuItem& primary) {
    // With primary Command-W, an alternate W with Command and Option matches. A primary already
    // holding Option is refused, since adding Option would leave its mask the same.
    return alternate.isAlternate && !primary.isAlternate && !primary.isSeparatorItem &&
        alternate.keyEquivalent == primary.keyEquivalent &&
        alternate.keyEquivalentModifierMask == (primary.keyEquivalentModifierMask | EventFlags::option) &&
        !hasAny(primary.keyEquivalentModifierMask, EventFlags::option);
}

PassthroughSubject<MenuTracking>& trackingSubject() {
    static PassthroughSubject<MenuTracking> subject;
    return subject;
}

}  // namespace

Publisher<MenuTracking> Menu::trackingNotifications() { return trackingSubject().publisher(); }

// The reference holds only until the next addition, which may reallocate the vector.
MenuItem& Menu::addItem(MenuItem item) { return items.emplace_back(std::move(item)); }

std::vector<const MenuItem*> Menu::itemsShown(bool optionHeld) const {
    std::vector<const MenuItem*> shown;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const MenuItem& item = items[index];
        if (index > 0 && isAlternateOf(item, items[index - 1])) {
            // The primary is no alternate itself, so it was just appended and is the last entry
            // shown.
            if (optionHeld) shown.back() = &item;
            continue;
        }
        shown.push_back(&item);
    }
    return shown;
}

const MenuItem* Menu::itemWithKeyEquivalent(std::string_view characters, EventFlags modifiers) const {
    constexpr EventFlags kCompared = EventFlags::command | EventFlags::option | EventFlags::control | EventFlags::shift;
    for (const MenuItem& item : items) {
        if (!item.isEnabled || item.isSeparatorItem) continue;
        if (item.submenu) {
            // A disabled parent hides its whole submenu from the search, and a parent's own key
            // equivalent is never compared.
            if (const MenuItem* inside = item.submenu->itemWithKeyEquivalent(characters, modifiers)) return inside;
            continue;
        }
        if (!item.keyEquivalent.empty() && item.keyEquivalent == characters &&
            (item.keyEquivalentModifierMask & kCompared) == (modifiers & kCompared)) {
            return &item;
        }
    }
    return nullptr;
}

// The loop tracks while the menu is open and while the chosen action runs, as AppKit's does, so default-mode work
// waits until the menu is done with.
bool Menu::popUp(Point location) const {
    const RunLoop::TrackingScope tracking(RunLoop::current());
    MenuPresenter* presenter = MenuPresenter::installed();
    trackingSubject().send(MenuTracking::didBegin);
    const MenuItem* chosen = presenter ? presenter->track(*this, location) : nullptr;
    trackingSubject().send(MenuTracking::didEnd);
    if (!chosen) return false;
    // The chosen item lives in this menu or a submenu, so both must outlast the tracking.
    Application::shared().sendAction(chosen->action, chosen->target, *chosen);
    return true;
}

}  // namespace vell
