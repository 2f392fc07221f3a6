/*
 * Keeps the status items of the simulated menu bar: creates and removes them, changes their
 * properties and works out where their windows stand. Setters that can change the geometry end in
 * relayout, which orders the visible in-bar items from right to left, gives them slots, parks the
 * others and notifies of what differs from before. The order comes from positions in the owner's
 * defaults, cached on the item as storedPosition, so writes to those defaults have to refresh the
 * cache. An item's window is looked up in windows_ by number and mostly dereferenced without a
 * check, so item and window must come and go together.
 */
#include "Simulator/Model/ItemArtwork.h"
#include "Simulator/Model/StatusBarLayout.h"
#include "Simulator/Model/World.h"

#include <algorithm>
#include <map>
#include <utility>

namespace vell::sim {

namespace {

// Marks the default keys that hold item positions. Writes to keys without this prefix are stored
// but leave live items untouched.
constexpr std::string_view kPositionKeyPrefix = "NSStatusItem Preferred Position ";

// Without a display to ask, images are painted at scale 2.
double scaleOf(const Display* display) { return display ? display->backingScale : 2; }

}  // namespace

StatusItemID World::createStatusItem(Pid owner, const StatusItemDescription& description) {
    StatusItem item;
    item.id = nextItemId_++;
    item.owner = owner;
    item.hostedFor = description.hostedFor;
    // The name has to be settled before readStoredKeys runs, because position and visibility are
    // looked up under the owner's domain and this name.
    item.autosaveName = description.autosaveName.empty() ? nextDefaultAutosaveName(owner) : description.autosaveName;
    item.length = description.length;
    item.movable = description.movable;
    item.menu = description.menu;
    item.axOffset = description.axOffset;
    item.axEnabled = description.axEnabled;
    item.sequence = nextSequence_++;
    readStoredKeys(item);
    item.button.title = description.title;
    // A missing glyph falls back to the default for the autosave name, while a glyph given as an
    // empty string leaves the item without an image.
    const std::string glyph = description.glyph.value_or(defaultGlyphText(item.autosaveName));
    if (!glyph.empty()) item.button.image = paintGlyph(glyph, scaleOf(display(activeMenuBarDisplay_)));
    // The window starts off screen with empty bounds. It gets its frame from relayout, which sees
    // the item once it is in statusItems_.
    item.window = windows_.add(Window{.owner = owner,
                                      .title = item.autosaveName,
                                      .level = windowLevels::status,
                                      .bounds = {},
                                      .onScreen = false,
                                      .role = WindowRole::statusItem,
                                      .display = activeMenuBarDisplay_});
    statusItems_.push_back(std::move(item));
    relayout();
    return statusItems_.back().id;
}

// Removal for good: the stored position goes as well, so a later item of the same name starts
// without one. dropStatusItem alone leaves the defaults as they are.
void World::removeStatusItem(StatusItemID id) {
    const StatusItem* item = statusItem(id);
    if (!item) return;
    // The status bar forgets where a removed item stood.
    defaults_.setStatusItemValue(domainOf(*item), kPreferredPositionKey, item->autosaveName, std::nullopt);
    dropStatusItem(id);
}

void World::dropStatusItem(StatusItemID id) {
    const StatusItem* item = statusItem(id);
    if (!item) return;
    if (openMenuItem() == id) closeMenu();
    // relayout looks up heldItem_ and dereferences the result while room is held, so both fields
    // must be cleared before the item is erased and the bar laid out again.
    if (heldItem_ == id) {
        heldItem_.reset();
        heldRoom_.reset();
    }
    // The window goes first, since erasing the item below ends the life of what the pointer refers
    // to.
    removeWindow(item->window);
    std::erase_if(statusItems_, [&](const StatusItem& other) { return other.id == id; });
    relayout();
}

// Returns null for an unknown ID. The pointer leads into statusItems_, so keep the ID rather than
// the pointer across calls that add or remove items.
const StatusItem* World::statusItem(StatusItemID id) const {
    const auto found = std::find_if(statusItems_.begin(), statusItems_.end(), [&](const StatusItem& i) { return i.id == id; });
    return found == statusItems_.end() ? nullptr : &*found;
}

StatusItem* World::mutableItem(StatusItemID id) { return const_cast<StatusItem*>(std::as_const(*this).statusItem(id)); }

const StatusItem* World::statusItemWithWindow(WindowNumber number) const {
    const auto found = std::find_if(statusItems_.begin(), statusItems_.end(),
                                    [&](const StatusItem& i) { return i.window == number; });
    return found == statusItems_.end() ? nullptr : &*found;
}

// A length of 0 or more is the item's exact width; a negative one makes itemWidth measure the
// button instead.
void World::setLength(StatusItemID id, double length) {
    if (StatusItem* item = mutableItem(id)) {
        item->length = length;
        relayout();
    }
}

void World::setVisible(StatusItemID id, bool visible) {
    StatusItem* item = mutableItem(id);
    if (!item) return;
    // The flag is stored even if the item already has this visibility, so the defaults hold an
    // explicit value afterwards. The notification below goes out for a real change alone, after
    // the new layout is in place.
    defaults_.setStatusItemValue(domainOf(*item), kVisibleKey, item->autosaveName, visible);
    const bool changed = item->visible != visible;
    item->visible = visible;
    if (!visible && openMenuItem() == id) closeMenu();
    relayout();
    if (changed) notify(notifications::statusItemVisibilityDidChange, {{"item", id}, {"visible", visible}});
}

void World::setAutosaveName(StatusItemID id, std::string name) {
    StatusItem* item = mutableItem(id);
    if (!item || item->autosaveName == name) return;
    item->autosaveName = std::move(name);
    // A new name means other stored keys: the position is replaced, even by none, while the
    // visibility stays as it was if nothing is stored under the new name.
    readStoredKeys(*item);
    windows_.find(item->window)->title = item->autosaveName;
    relayout();
}

void World::setButton(StatusItemID id, StatusButton button) {
    if (StatusItem* item = mutableItem(id)) {
        item->button = std::move(button);
        relayout();
    }
}

void World::setWidthConstraintActive(StatusItemID id, bool active) {
    if (StatusItem* item = mutableItem(id)) {
        item->widthConstraintActive = active;
        relayout();
    }
}

void World::setContentWidth(StatusItemID id, double width) {
    if (StatusItem* item = mutableItem(id)) {
        item->contentWidth = width;
        relayout();
    }
}

void World::setGlyph(StatusItemID id, std::string_view glyph) {
    StatusItem* item = mutableItem(id);
    if (!item) return;
    // Clearing the image first lets an empty glyph mean no image. The button's title is kept.
    item->button.image.reset();
    if (!glyph.empty()) item->button.image = paintGlyph(glyph, scaleOf(display(activeMenuBarDisplay_)));
    relayout();
}

// Sorts by where the windows stand now, not by stored position. Visibility alone is tested, so a
// visible item that parkItemWindow put at x = -1 is in the list too.
std::vector<const StatusItem*> World::itemsLeftToRight(DisplayID id) const {
    std::vector<const StatusItem*> items;
    for (const StatusItem& item : statusItems_) {
        if (item.visible && windows_.find(item.window)->display == id) items.push_back(&item);
    }
    std::stable_sort(items.begin(), items.end(), [&](const StatusItem* a, const StatusItem* b) {
        return windows_.find(a->window)->bounds.minX() < windows_.find(b->window)->bounds.minX();
    });
    return items;
}

void World::setItemSpacing(double spacing) {
    itemSpacing_ = spacing;
    relayout();
}

void World::setDefault(std::string_view domain, std::string_view key, const nlohmann::json& value) {
    defaults_.set(domain, key, value);
    // A stored position changes the order of running items at once, so the cached copies are read
    // again and the bar is laid out.
    if (key.starts_with(kPositionKeyPrefix)) refreshStoredPositions(domain);
}

void World::removeDefault(std::string_view domain, std::string_view key) {
    defaults_.remove(domain, key);
    if (key.starts_with(kPositionKeyPrefix)) refreshStoredPositions(domain);
}

// Renders at the window's current size and at the scale of the display it is on. An unknown ID
// gives an empty image.
ItemImage World::itemWindowImage(StatusItemID id) const {
    const StatusItem* item = statusItem(id);
    if (!item) return {};
    const Window* window = windows_.find(item->window);
    return renderButton(item->button, window->bounds.size, scaleOf(display(window->display)));
}

// No relayout here or in setItemAXEnabled, because the layout reads neither field.
void World::setItemAXOffset(StatusItemID id, Point offset) {
    if (StatusItem* item = mutableItem(id)) item->axOffset = offset;
}

void World::setItemAXEnabled(StatusItemID id, bool enabled) {
    if (StatusItem* item = mutableItem(id)) item->axEnabled = enabled;
}

// Drawn takes both: the window is on screen and the item is not marked undrawn.
bool World::isItemDrawn(const StatusItem& item) const { return windows_.find(item.window)->onScreen && !item.undrawn; }

void World::setItemUndrawn(StatusItemID id, bool undrawn) {
    StatusItem* item = mutableItem(id);
    if (!item || item->undrawn == undrawn) return;
    const bool wasDrawn = isItemDrawn(*item);
    item->undrawn = undrawn;
    // Marking an item whose window is off screen changes nothing visible, so the notification
    // depends on the combined state and not on the flag.
    if (isItemDrawn(*item) != wasDrawn) notify(notifications::windowOcclusionDidChange, {{"window", item->window}});
}

// Takes the lowest free number among the owner's present items: with Item-0 and Item-2 in use the
// result is Item-1. Items of other owners do not count, so two applications can both have an
// Item-0.
std::string World::nextDefaultAutosaveName(Pid owner) const {
    for (int index = 0;; ++index) {
        std::string name = "Item-" + std::to_string(index);
        const bool taken = std::any_of(statusItems_.begin(), statusItems_.end(), [&](const StatusItem& item) {
            return item.owner == owner && item.autosaveName == name;
        });
        if (!taken) return name;
    }
}

const std::string& World::domainOf(const StatusItem& item) const {
    // The static string gives the returned reference something that outlives the call when the
    // owner is not a known process.
    static const std::string none;
    const Process* owner = process(item.owner);
    return owner ? owner->bundleIdentifier : none;
}

void World::readStoredKeys(StatusItem& item) const {
    item.storedPosition = defaults_.preferredPosition(domainOf(item), item.autosaveName);
    // With no stored flag the item keeps the visibility it already has.
    item.visible = defaults_.statusItemFlag(domainOf(item), kVisibleKey, item.autosaveName).value_or(item.visible);
}

// Reads the positions of all the domain's items before the single relayout, so the bar is not laid
// out with a mix of old and new values.
void World::refreshStoredPositions(std::string_view domain) {
    for (StatusItem& item : statusItems_) {
        if (domainOf(item) == domain) item.storedPosition = defaults_.preferredPosition(domain, item.autosaveName);
    }
    relayout();
}

// Writes the defaults and the cached copy together so they cannot drift apart. It does not lay out
// the bar, so a new order shows at the next relayout.
void World::storePosition(const StatusItem& item, double position) {
    defaults_.setStatusItemValue(domainOf(item), kPreferredPositionKey, item.autosaveName, position);
    mutableItem(item.id)->storedPosition = position;
}

// An application lays out its items with the spacing it read when it started, so a changed system spacing shows
// only on the items of applications started since.
double World::itemWidth(const StatusItem& item) const {
    // A length of 0 counts as explicit and gives no width. Otherwise the spacing is added to the
    // button's content: content 20 with spacing 16 gives 36.
    if (item.length >= 0) return item.length;
    const Process* owner = process(item.owner);
    return buttonContentWidth(item.button) + (owner && owner->itemSpacing ? *owner->itemSpacing : itemSpacing_);
}

// Right to left: items that cannot be moved first, in the order they were made; then the others by stored
// position, smallest first; items without a stored position last, in the order they were made.
std::vector<StatusItem*> World::barOrder() {
    std::vector<StatusItem*> order;
    for (StatusItem& item : statusItems_) {
        if (item.visible && item.placement == ItemPlacement::inBar) order.push_back(&item);
    }
    const auto rank = [&](const StatusItem* item) {
        const auto& position = item->storedPosition;
        const int group = !item->movable ? 0 : position ? 1 : 2;
        // The position is compared within group 1 and is a constant 0 elsewhere, which leaves the
        // sequence to decide there and on equal positions. Items with positions 5, 2 and none
        // beside an immovable one come out, from the right, as immovable, 2, 5, none.
        return std::tuple(group, group == 1 ? *position : 0.0, item->sequence);
    };
    std::stable_sort(order.begin(), order.end(), [&](const StatusItem* a, const StatusItem* b) { return rank(a) < rank(b); });
    return order;
}

// Adds a null entry to the order where the held item would land, so the other items make way for
// it. Callers must expect that null.
std::vector<StatusItem*> World::barOrderWithHeldRoom() {
    std::vector<StatusItem*> order = barOrder();
    if (!heldItem_ || !heldRoom_) return order;
    // With no right neighbour the room is the rightmost place a movable item can have, just left
    // of the immovable ones.
    auto room = std::find_if(order.begin(), order.end(), [](const StatusItem* item) { return item->movable; });
    if (const std::optional<StatusItemID> right = heldRoom_->rightNeighbour) {
        room = std::find_if(order.begin(), order.end(), [&](const StatusItem* item) { return item->id == *right; });
        if (room == order.end()) return order;
        // The order runs right to left, so the entry after the neighbour is the place to its left.
        // If the neighbour is no longer in the bar, no room is opened.
        ++room;
    }
    order.insert(room, nullptr);
    return order;
}

// Recomputes all item windows from scratch and compares them with a snapshot taken at the start.
// Notifications wait until every window has its final state, so that a listener does not see a
// half-finished layout.
void World::relayout() {
    std::map<WindowNumber, std::pair<Rect, bool>> before;
    std::map<WindowNumber, bool> drawnBefore;
    std::map<WindowNumber, DisplayID> displayBefore;
    const auto onScreenBefore = onScreenWindows();
    for (const StatusItem& item : statusItems_) {
        const Window* window = windows_.find(item.window);
        before[item.window] = {window->bounds, window->onScreen};
        drawnBefore[item.window] = isItemDrawn(item);
        displayBefore[item.window] = window->display;
    }
    const Display* bar = display(activeMenuBarDisplay_);
    const auto order = barOrderWithHeldRoom();
    std::vector<double> widths;
    // The null entry takes the held item's own width, so the gap is as wide as what will fill it.
    for (const StatusItem* item : order) widths.push_back(itemWidth(item ? *item : *statusItem(*heldItem_)));
    // Without a menu bar display there are no slots, the loop below does nothing and the items are
    // parked where they stand.
    const auto slots = bar ? layOutRightToLeft(*bar, widths) : std::vector<ItemSlot>{};
    std::vector<WindowNumber> stacking;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        if (!order[index]) continue;
        Window* window = windows_.find(order[index]->window);
        window->bounds = windowBounds(*order[index], slots[index].frame);
        // Frames are still assigned in a full-screen Space; the windows are just kept off screen.
        window->onScreen = slots[index].onScreen && !bar->isInFullScreenSpace();
        window->display = bar->id;
        stacking.push_back(window->number);
    }
    if (bar) drawHeldItemUnderDrag(*bar, stacking);
    windows_.restack(stacking);
    for (StatusItem& item : statusItems_) {
        // The dragged item was placed by drawHeldItemUnderDrag, and parking it would take it off
        // screen again.
        if (bar && isDrawnUnderDrag(item)) continue;
        if (!item.visible || item.placement != ItemPlacement::inBar || !bar) parkItemWindow(item, bar != nullptr);
    }
    // The items' windows that moved or came on or off screen, which the notification names.
    nlohmann::json moved = nlohmann::json::array();
    for (const StatusItem& item : statusItems_) {
        const Window* window = windows_.find(item.window);
        if (before[item.window] != std::pair{window->bounds, window->onScreen}) moved.push_back(item.window);
    }
    // An item's window is on the Spaces of its display.
    const bool changedDisplay = std::any_of(statusItems_.begin(), statusItems_.end(), [&](const StatusItem& item) {
        return displayBefore[item.window] != windows_.find(item.window)->display;
    });
    if (changedDisplay) notify(notifications::windowSpacesDidChange);
    // The lists are in front-to-back order, so a change of stacking alone also counts as a change.
    if (onScreenWindows() != onScreenBefore) notify(notifications::windowListDidChange);
    if (!moved.empty()) notify(notifications::menuBarLayoutDidChange, {{"windows", std::move(moved)}});
    for (const StatusItem& item : statusItems_) {
        if (isItemDrawn(item) != drawnBefore[item.window]) {
            notify(notifications::windowOcclusionDidChange, {{"window", item.window}});
        }
    }
}

void World::drawHeldItemUnderDrag(const Display& bar, std::vector<WindowNumber>& stacking) {
    const StatusItem* held = heldItem_ ? statusItem(*heldItem_) : nullptr;
    if (!held || !isDrawnUnderDrag(*held)) return;
    Window* window = windows_.find(held->window);
    const double width = itemWidth(*held);
    // Centres the item on the pointer and lets it follow on the x axis only: pointer x 500 and
    // width 30 give a left edge of 485. heldRoom_ and dragPointer are read unchecked, so
    // isDrawnUnderDrag must be true only when both are set.
    window->bounds = makeRect(heldRoom_->dragPointer->x - width / 2, bar.frame.minY(), width, bar.menuBarHeight);
    window->onScreen = !bar.isInFullScreenSpace();
    window->display = bar.id;
    stacking.insert(stacking.begin(), window->number);
}

// The window fills the item's slot, unless its width constraint is off and a content width was set: then it
// keeps that width at the slot's right edge.
Rect World::windowBounds(const StatusItem& item, Rect slot) const {
    // For a slot from x 100 to 140 and a content width of 24, the window runs from 116 to 140.
    if (item.widthConstraintActive || !item.contentWidth) return slot;
    return makeRect(slot.maxX() - *item.contentWidth, slot.minY(), *item.contentWidth, slot.height());
}

// An invisible item's window is ordered out where it stood; a blocked one, or a held one no drag holds over the
// bar, waits at x = -1.
void World::parkItemWindow(StatusItem& item, bool hasBar) {
    Window* window = windows_.find(item.window);
    window->onScreen = false;
    // An item still placed in the bar keeps its bounds and display. Without a bar there is nothing
    // to park against, and the dereference below relies on this return.
    if (item.placement == ItemPlacement::inBar || !hasBar) return;
    const Display* bar = display(activeMenuBarDisplay_);
    window->bounds = makeRect(-1, bar->frame.minY(), itemWidth(item), bar->menuBarHeight);
    window->display = bar->id;
}

// Gives a dropped item a stored position that sorts it between its new neighbours. Positions grow
// toward the left, and row lists the other items from left to right without the dropped one.
void World::rewritePositionAfterDrop(const StatusItem& dropped, const StatusItem* left, const StatusItem* right,
                                     std::vector<const StatusItem*> row) {
    const auto positionOf = [&](const StatusItem* item) {
        return item ? item->storedPosition : std::nullopt;
    };
    const auto leftPosition = positionOf(left);
    const auto rightPosition = positionOf(right);
    std::optional<double> position;
    if (!left && !right) {
        position = 0;
    } else if (!left && rightPosition) {
        // One step beyond the single neighbour is enough: left of a right neighbour at 4 becomes
        // 5, and right of a left neighbour at 4 becomes 3.
        position = *rightPosition + 1;
    } else if (!right && leftPosition) {
        position = *leftPosition - 1;
    } else if (leftPosition && rightPosition && *rightPosition < *leftPosition) {
        // The midpoint needs a real gap in the right direction: 2 on the right and 3 on the left
        // give 2.5. Equal, reversed or missing positions fall through to the rewrite below.
        position = (*leftPosition + *rightPosition) / 2;
    }
    if (position) {
        storePosition(dropped, *position);
        return;
    }
    // No room between the neighbours' stored positions: the bar writes every item's position afresh.
    row.insert(right ? std::find(row.begin(), row.end(), right) : row.end(), &dropped);
    double next = 0;
    // Numbering starts at 0 from the right end, so a row of A, B, C gets 2, 1, 0.
    for (auto item = row.rbegin(); item != row.rend(); ++item, ++next) {
        storePosition(**item, next);
    }
}

}  // namespace vell::sim
