/*
 * Manages the displays, their spaces and the windows that belong to a display, and keeps the other
 * windows in step with them. Changes follow one pattern: the display data is altered first,
 * windows are then synced and laid out where needed, and notifications go out last, so listeners
 * see the finished state. Identifier 0 stands for no display or no space. The active space is not
 * stored but read from the display with the active menu bar, so methods that may change it compare
 * it before and after.
 */
#include "Simulator/Model/DeterministicUUID.h"
#include "Simulator/Model/World.h"

#include <algorithm>

namespace vell::sim {

namespace {

constexpr double kNotchedMenuBarHeight = 37;
constexpr double kMenuBarHeight = 24;

}  // namespace

DisplayID World::attachDisplay(const DisplayDescription& description) {
    Display added;
    added.id = nextDisplayId_++;
    added.uuid = makeDisplayUUID(added.id);
    added.name = description.name;
    double rightmost = 0;
    for (const Display& other : displays_) rightmost = std::max(rightmost, other.frame.maxX());
    // Without a given origin the display goes to the right of the others, level with the top of
    // the main one: beside frames ending at 1440 and 3360 it starts at 3360, 0. The first one
    // starts at 0, 0.
    const Point origin = description.origin.value_or(Point{displays_.empty() ? 0 : rightmost, 0});
    added.frame = Rect{origin, description.size};
    added.backingScale = description.backingScale;
    added.notch = description.notch;
    added.wallpaperColour = description.wallpaperColour;
    added.isBuiltIn = description.builtIn;
    added.menuBarHeight = description.menuBarHeight.value_or(description.notch ? kNotchedMenuBarHeight : kMenuBarHeight);
    displays_.push_back(added);
    // A display gets at least one space, even if 0 are asked for, so that it has a current space.
    // The display must already be in the list, as addSpace looks it up by identifier.
    for (int index = 0; index < std::max(description.spaces, 1); ++index) addSpace(added.id, SpaceKind::ordinary);
    if (activeMenuBarDisplay_ == 0) activeMenuBarDisplay_ = added.id;
    // Looked up again because the local value is a copy from before the spaces were added, and the
    // menu bar window's visibility depends on the current space.
    addDisplayWindows(*display(added.id));
    relayout();
    notify(notifications::screenParametersDidChange);
    return added.id;
}

void World::detachDisplay(DisplayID id) {
    const auto found = std::find_if(displays_.begin(), displays_.end(), [&](const Display& d) { return d.id == id; });
    if (found == displays_.end()) return;
    // Both answers must be taken while the display is still listed; once it is erased, they would
    // describe the remaining displays.
    const SpaceID activeBefore = activeSpace();
    const bool wasMain = mainDisplay() == id;
    removeDisplayWindows(id);
    displays_.erase(found);
    // Copied by value, since the loop moves the first display too. With displays left at 1440, 0
    // and 3360, 0 the shift is 1440, giving 0, 0 and 1920, 0.
    if (wasMain && !displays_.empty()) {
        // The global space keeps its origin at the main display's top-left corner.
        const Point shift = displays_.front().frame.origin;
        for (Display& remaining : displays_) {
            remaining.frame.origin = {remaining.frame.origin.x - shift.x, remaining.frame.origin.y - shift.y};
        }
    }
    // Found after the shift, so it is the display now at the origin, or 0 when none is left.
    const DisplayID fallback = mainDisplay();
    // The menu bar and wallpaper windows of the display are already gone, so those met here are
    // windows that outlive it. They move to the fallback display's current space; with no display
    // left they keep their old space number.
    for (const WindowNumber number : windows_.frontToBack()) {
        Window* window = windows_.find(number);
        if (window->display != id) continue;
        window->display = fallback;
        if (const Display* home = display(fallback)) window->space = home->currentSpace;
    }
    // With no display left this becomes 0, which lets the next attached display take the active
    // menu bar.
    if (activeMenuBarDisplay_ == id) activeMenuBarDisplay_ = fallback;
    syncWindowsWithDisplays();
    relayout();
    notify(notifications::windowSpacesDidChange);
    notify(notifications::screenParametersDidChange);
    if (activeSpace() != activeBefore) notify(notifications::activeSpaceDidChange);
}

const Display* World::display(DisplayID id) const {
    const auto found = std::find_if(displays_.begin(), displays_.end(), [&](const Display& d) { return d.id == id; });
    return found == displays_.end() ? nullptr : &*found;
}

// Reuses the const lookup; the cast gives back the write access this non-const method already has.
Display* World::mutableDisplay(DisplayID id) { return const_cast<Display*>(std::as_const(*this).display(id)); }

const Display* World::displayWithUUID(std::string_view uuid) const {
    const auto found = std::find_if(displays_.begin(), displays_.end(), [&](const Display& d) { return d.uuid == uuid; });
    return found == displays_.end() ? nullptr : &*found;
}

// The main display is the one at the origin. If none lies there the first in the list stands in,
// and 0 means there are no displays.
DisplayID World::mainDisplay() const {
    const auto found = std::find_if(displays_.begin(), displays_.end(),
                                    [](const Display& d) { return d.frame.origin == Point{0, 0}; });
    if (found != displays_.end()) return found->id;
    return displays_.empty() ? 0 : displays_.front().id;
}

void World::setActiveMenuBarDisplay(DisplayID id) {
    if (!display(id) || id == activeMenuBarDisplay_) return;
    const SpaceID activeBefore = activeSpace();
    activeMenuBarDisplay_ = id;
    closeMenu();
    relayout();
    if (activeSpace() != activeBefore) notify(notifications::activeSpaceDidChange);
}

// Differs from setActiveMenuBarDisplay in throwing for an unknown display and in announcing new
// screen parameters even when the menu bar was already there.
void World::moveToMenuBar(DisplayID id) {
    if (!display(id)) throw std::invalid_argument("no display " + std::to_string(id));
    setActiveMenuBarDisplay(id);
    notify(notifications::screenParametersDidChange);
}

void World::setMirror(DisplayID id, std::optional<DisplayID> source) {
    Display* target = mutableDisplay(id);
    if (!target) throw std::invalid_argument("no display " + std::to_string(id));
    // No source ends the mirroring. A given source must be a known display other than the target.
    if (source && (!display(*source) || *source == id)) {
        throw std::invalid_argument("display " + std::to_string(id) + " cannot mirror display " + std::to_string(*source));
    }
    if (target->mirrorOf == source) return;
    target->mirrorOf = source;
    notify(notifications::screenParametersDidChange);
}

bool World::isInMirrorSet(DisplayID id) const {
    // Holds for both ends of a pair: if display 2 mirrors display 1, the answer is true for 1 and
    // for 2.
    return std::any_of(displays_.begin(), displays_.end(), [id](const Display& display) {
        return display.mirrorOf && (display.id == id || *display.mirrorOf == id);
    });
}

SpaceID World::addSpace(DisplayID id, SpaceKind kind) {
    Display* target = mutableDisplay(id);
    if (!target) return 0;
    Space added{nextSpaceId_++, "", kind};
    // The first space of a display keeps an empty uuid. Later ones derive theirs from their
    // identifier, so the same identifier gives the same uuid on each run.
    if (!target->spaces.empty()) added.uuid = deterministicUUID(0x5350414345ull * 1000 + added.id);
    target->spaces.push_back(added);
    // The first space becomes current at once; adding further ones does not switch to them.
    if (target->currentSpace == 0) target->currentSpace = added.id;
    notify(notifications::windowSpacesDidChange);
    return added.id;
}

void World::switchSpace(DisplayID id, SpaceID space) {
    Display* target = mutableDisplay(id);
    if (!target || !target->space(space) || target->currentSpace == space) return;
    const SpaceID activeBefore = activeSpace();
    target->currentSpace = space;
    // Needs the new current space in place, as it decides by it which windows are on screen.
    syncWindowsWithDisplays();
    relayout();
    // Switching a space on a display without the active menu bar leaves the active space alone, so
    // nothing is announced for it.
    if (activeSpace() != activeBefore) notify(notifications::activeSpaceDidChange);
}

SpaceID World::activeSpace() const {
    const Display* bar = display(activeMenuBarDisplay_);
    return bar ? bar->currentSpace : 0;
}

std::vector<SpaceID> World::spacesOfWindow(WindowNumber number) const {
    const Window* window = windows_.find(number);
    if (!window) return {};
    // An ordinary window is in one space. Menu bars, wallpapers, status items and menus count as
    // being in all ordinary spaces of their display, but not in its full-screen ones.
    if (window->role == WindowRole::ordinary) return {window->space};
    std::vector<SpaceID> spaces;
    if (const Display* home = display(window->display)) {
        for (const Space& space : home->spaces) {
            if (space.kind == SpaceKind::ordinary) spaces.push_back(space.id);
        }
    }
    return spaces;
}

void World::addDisplayWindows(const Display& target) {
    windows_.add(Window{.owner = windowServerPid_,
                        .title = "Menubar",
                        .level = windowLevels::mainMenu,
                        .bounds = target.menuBarFrame(),
                        .onScreen = !target.isInFullScreenSpace(),
                        .role = WindowRole::menuBar,
                        .display = target.id});
    // While the Dock is not running a new display gets no wallpaper window; addWallpaperWindows
    // can add them for all displays later.
    if (const Process* dock = processWithBundleIdentifier(kDockBundleIdentifier)) addWallpaperWindow(dock->pid, target);
}

void World::setWallpaperColour(DisplayID id, RgbColour colour) {
    for (Display& shown : displays_) {
        if (shown.id == id) shown.wallpaperColour = colour;
    }
}

void World::addWallpaperWindows(Pid dock) {
    for (const Display& target : displays_) addWallpaperWindow(dock, target);
}

void World::addWallpaperWindow(Pid dock, const Display& target) {
    windows_.add(Window{.owner = dock,
                        .title = "Wallpaper-" + target.uuid,
                        .level = windowLevels::desktop,
                        .bounds = target.frame,
                        .role = WindowRole::wallpaper,
                        .display = target.id});
}

void World::removeDisplayWindows(DisplayID id) {
    // Gathered first and removed afterwards, because removing a window changes the list being
    // walked.
    std::vector<WindowNumber> doomed;
    for (const WindowNumber number : windows_.frontToBack()) {
        const Window* window = windows_.find(number);
        const bool belongsToDisplay = window->role == WindowRole::menuBar || window->role == WindowRole::wallpaper;
        if (belongsToDisplay && window->display == id) doomed.push_back(number);
    }
    for (const WindowNumber number : doomed) removeWindow(number);
}

std::string World::makeDisplayUUID(DisplayID id) const { return deterministicUUID(0x444953504C4159ull * 1000 + id); }

void World::syncWindowsWithDisplays() {
    // Mission Control presents only the windows on screen, so which those are moves them.
    if (missionControlActive_) notify(notifications::windowBoundsDidChange);
    // Taken before the loop, to announce a new window list only when the set or order of on-screen
    // windows really changed.
    const auto onScreenBefore = onScreenWindows();
    for (const WindowNumber number : windows_.frontToBack()) {
        Window* window = windows_.find(number);
        const Display* home = display(window->display);
        if (!home) continue;
        switch (window->role) {
            // An ordinary window shows exactly when its space is the current one of its display;
            // its bounds are not touched here.
            case WindowRole::ordinary: window->onScreen = window->space == home->currentSpace; break;
            case WindowRole::menuBar:
                // The menu bar follows the display's frame, which may have shifted, and hides in a
                // full-screen space.
                window->bounds = home->menuBarFrame();
                window->onScreen = !home->isInFullScreenSpace();
                break;
            case WindowRole::wallpaper: window->bounds = home->frame; break;
            case WindowRole::statusItem:
            case WindowRole::menu: break;
        }
    }
    if (onScreenWindows() != onScreenBefore) notify(notifications::windowListDidChange);
}

}  // namespace vell::sim
