/*
 * Turns the item cache and the query into the rows of the search list, and a chosen row into an
 * activation. Item names go to the shared name cache first, then the section rows and their
 * matchable titles are built and kept, and a query either shows those rows as they are or ranks
 * the titles and picks the rows behind them. Observers repeat the later part of that path when the
 * query changes, and all of it when the items do. Choosing a row hands the panel a coroutine that
 * does not depend on this object.
 */
#include "Vell/Search/MenuBarSearchContentModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/Search/DisplayNameCache.h"
#include "Vell/Search/SearchPanel.h"
#include "Vell/Search/SearchPanelHost.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <algorithm>

namespace vell {

namespace {

// Reads the setting at each call. The cases name each section without a default, so a compiler can
// warn when a section is added; the last return serves only a value outside the three.
bool isSearchSectionIncluded(AdvancedSettings& settings, MenuBarSectionName section) {
    switch (section) {
        case MenuBarSectionName::visible:
            return settings.searchIncludeVisible.get();
        case MenuBarSectionName::hidden:
            return settings.searchIncludeHidden.get();
        case MenuBarSectionName::alwaysHidden:
            return settings.searchIncludeAlwaysHidden.get();
    }
    return false;
}

// The chosen item's activation, holding what it needs: the content that started it goes with the panel's close.
Task<void> activateChosenItem(const SearchPanel* panel, SearchPanelHost* host, WindowServer* windowServer,
                              Screens* screens, MenuBarItem item, DisplayID displayID) {
    co_await panel->untilInvisible(MenuBarSearchContentModel::kPanelDisappearance);
    co_await host->activateItem(item, displayID);
    // Cancellation is tested only after the activation, so it stops the pointer's move and not the
    // activation itself.
    if (isTaskCancelled() || !host->advancedSettings().moveCursorToRevealedItem.get()) co_return;
    // Looked up only now, because the activation may have moved the item's window.
    if (const auto centre = MenuBarSearchContentModel::revealedItemCentre(*windowServer, *screens, item)) {
        MouseHelpers::warpCursor(*centre);
    }
}

}  // namespace

MenuBarSearchContentModel::MenuBarSearchContentModel(Dependencies dependencies, RowViews rowViews)
    : dependencies_(dependencies), rowViews_(std::move(rowViews)) {
    requireMainActor();
    // The names must reach the cache before the rows are built, since the titles are read from it,
    // and the rows must be set before the first of them can be selected.
    renewNames();
    updateDisplayedItems();
    selectFirstItem();
    followChanges();
}

MenuBarSearchModel& MenuBarSearchContentModel::model() const { return dependencies_.panel.model; }

// The query and a new item cache rebuild the list from the start; a settings change moves the selection only
// when its row went.
void MenuBarSearchContentModel::followChanges() {
    // The kept section entries stay here, so a keystroke costs only the matching. Selecting again
    // puts the highlight on the best match of the new query.
    observers_.add(model().searchText.observe([this](const std::string&) {
        updateDisplayedItems();
        selectFirstItem();
    }));
    // The entries hold copies of the old items and their titles, so they are dropped before the
    // rows are rebuilt. A selection already made is left alone, so a refresh of the items does not
    // move the highlight.
    observers_.add(dependencies_.host.observeItemCache([this] {
        renewNames();
        sectionEntries_.reset();
        updateDisplayedItems();
        if (!model().selection.get()) selectFirstItem();
    }));
    AdvancedSettings& settings = dependencies_.host.advancedSettings();
    // The entries know only the generation of the names, which says nothing of the settings, so
    // they are dropped by hand. The parameter is generic because one handler serves both the
    // section order and the boolean settings. When the selected row's section is switched off, the
    // highlight goes to the first item left.
    const auto settingChanged = [this](const auto&) {
        sectionEntries_.reset();
        updateDisplayedItems();
        const std::optional<ItemID> selection = model().selection.get();
        if (!selection || !isDisplayed(*selection)) selectFirstItem();
    };
    observers_.add(settings.searchSectionOrder.observable().observe(settingChanged));
    for (const StoredSetting<bool>* include :
         {&settings.searchIncludeVisible, &settings.searchIncludeHidden, &settings.searchIncludeAlwaysHidden}) {
        observers_.add(include->observable().observe(settingChanged));
    }
}

void MenuBarSearchContentModel::renewNames() {
    std::vector<MenuBarItem> listable = dependencies_.host.itemCache().managedItems();
    // Works on a copy of the list, so the item cache keeps its control items.
    std::erase_if(listable, [](const MenuBarItem& item) { return item.tag.isControlItem(); });
    DisplayNameCache::shared().removeAll();
    DisplayNameCache::shared().setListableItems(std::move(listable));
}

// Control items count here though the list leaves them out, so a cache holding only those is
// loaded and yet gives no item row.
bool MenuBarSearchContentModel::isLoading() const { return dependencies_.host.itemCache().managedItems().empty(); }

void MenuBarSearchContentModel::updateDisplayedItems() {
    requireMainActor();
    const SectionEntries& entries = sectionEntries();
    // An empty query shows the headers too, any other only matches. The rows are copied into the
    // model, so dropping the entries later does not disturb what is on show.
    model().displayedItems.set(model().searchText.get().empty() ? entries.rows : matchingRows(entries));
}

const MenuBarSearchContentModel::SectionEntries& MenuBarSearchContentModel::sectionEntries() {
    // Comparing generations catches names that changed without one of the observers here running.
    // The reference returned holds only until the entries are next dropped or rebuilt.
    if (!sectionEntries_ || sectionEntries_->nameGeneration != DisplayNameCache::shared().generation()) {
        sectionEntries_ = builtSectionEntries();
    }
    return *sectionEntries_;
}

MenuBarSearchContentModel::SectionEntries MenuBarSearchContentModel::builtSectionEntries() {
    SearchPanelHost& host = dependencies_.host;
    AdvancedSettings& settings = host.advancedSettings();
    // The generation is read before any name: should the names change while the titles are
    // gathered, the number is already old and the next call builds again.
    SectionEntries entries{.nameGeneration = DisplayNameCache::shared().generation()};
    // The titles are prepared with the matcher's own case rule, so that both sides of a comparison
    // are treated alike.
    const bool isCaseSensitive = model().fuzzyMatcher.settings().isCaseSensitive;
    for (const MenuBarSectionName section : settings.searchSectionOrder.get()) {
        // A section passed over here gets no header either, while an included one gets its header
        // even when it has no items.
        if (!isSearchSectionIncluded(settings, section) || host.isSectionEnabled(section) == false) continue;
        entries.rows.push_back(headerRow(section));
        const std::vector<MenuBarItem>& items = host.itemCache().items(section);
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
            if (item->tag.isControlItem()) continue;
            // Taken before the push, so it is the index of the row about to be added. Two items
            // under the first header and one under the second give rows 0 to 4 and the indices 1,
            // 2 and 4. Indices and titles must grow together, one of each per item row.
            entries.itemRowIndices.push_back(entries.rows.size());
            entries.rows.push_back(itemRow(*item));
            entries.itemTitles.emplace_back(
                DisplayNameCache::shared().cachedDisplayName(*item, dependencies_.workspace), isCaseSensitive);
        }
    }
    return entries;
}

// Item rows only, best first (of equal scores the shorter name, then the one of fewer words, then list order).
std::vector<MenuBarSearchContentModel::ListItem> MenuBarSearchContentModel::matchingRows(
    const SectionEntries& entries) const {
    std::vector<ListItem> rows;
    for (const FuzzyMatch& match : model().fuzzyMatcher.rankedSearch(model().searchText.get(), entries.itemTitles)) {
        // A match counts titles, not rows, so it goes through the indices: with the indices 1, 2
        // and 4, match 2 is row 4.
        rows.push_back(entries.rows[entries.itemRowIndices[match.index]]);
    }
    return rows;
}

MenuBarSearchContentModel::ListItem MenuBarSearchContentModel::headerRow(MenuBarSectionName section) const {
    ListItem row{.id = ItemID::header(section), .isSelectable = false};
    // Captures a copy of the function, so a row still in the model does not reach into this
    // content to draw its header.
    if (const auto& header = rowViews_.header) row.content = [header, section] { return header(section); };
    return row;
}

MenuBarSearchContentModel::ListItem MenuBarSearchContentModel::itemRow(const MenuBarItem& item) {
    // The window is part of the identity, so two items with equal tags but different windows stay
    // separate rows.
    ListItem row{.id = ItemID::item(item.tag, item.windowID), .isSelectable = true};
    // The witness must be asked before anything is reached through `this`. The item is a copy, so
    // the row acts on it as it was when the list was built.
    row.action = [lifetime = lifetime_.witness(), this, item] {
        if (!lifetime.isOver()) performItemAction(item);
    };
    if (const auto& view = rowViews_.item) row.content = [view, item] { return view(item); };
    return row;
}

bool MenuBarSearchContentModel::isDisplayed(const ItemID& id) const {
    return std::ranges::any_of(model().displayedItems.get(), [&id](const ListItem& row) { return row.id == id; });
}

void MenuBarSearchContentModel::selectFirstItem() {
    requireMainActor();
    const std::vector<ListItem>& rows = model().displayedItems.get();
    const auto first = std::ranges::find_if(rows, &ListItem::isSelectable);
    // Headers are not selectable, so a list of headers alone selects nothing. Writing none also
    // clears an older selection, so a query without matches leaves no item to act on.
    model().selection.set(first == rows.end() ? std::nullopt : std::optional<ItemID>(first->id));
}

std::optional<MenuBarItem> MenuBarSearchContentModel::selectedItem() const {
    requireMainActor();
    const std::optional<ItemID> selection = model().selection.get();
    return selection ? dependencies_.panel.menuBarItem(*selection) : std::nullopt;
}

// Looks at the tag alone, so it can be true while no row is in rename mode, as when no window is
// set.
bool MenuBarSearchContentModel::isRenaming() const { return model().editingItemTag.get().has_value(); }

bool MenuBarSearchContentModel::isInRenameMode(const MenuBarItem& item) const {
    requireMainActor();
    const std::optional<WindowID> window = model().editingItemWindowID.get();
    return model().editingItemTag.get() == item.tag && window && *window == item.windowID;
}

std::string_view MenuBarSearchContentModel::showItemTitle(const MenuBarItem& item) const {
    return Bridging(dependencies_.windowServer).isWindowOnAnyDisplay(item.windowID) ? "Click Item" : "Show Item";
}

MenuBarSearchContentModel::RowImages MenuBarSearchContentModel::rowImages(const MenuBarItem& item) const {
    requireMainActor();
    SearchPanelHost& host = dependencies_.host;
    RowImages images{.icon = host.fallbackIcon(item), .captured = host.itemImage(item.tag)};
    if (images.icon && host.advancedSettings().alwaysUseAppIconForMenuBarItems.get()) images.captured.reset();
    return images;
}

void MenuBarSearchContentModel::performItemAction(const MenuBarItem& item) {
    requireMainActor();
    // Without this, choosing the row being edited would close the panel in the middle of the edit.
    if (isInRenameMode(item)) return;
    // The close takes this content with it; the activation is the panel's to keep.
    dependencies_.panel.closeAndThen(activateChosenItem(&dependencies_.panel, &dependencies_.host,
                                                        &dependencies_.windowServer, &dependencies_.screens, item,
                                                        dependencies_.displayID));
}

void MenuBarSearchContentModel::openSettings() {
    requireMainActor();
    dependencies_.panel.closeAndOpenSettings();
}

void MenuBarSearchContentModel::beginRename() {
    requireMainActor();
    dependencies_.panel.beginItemRename();
}

void MenuBarSearchContentModel::commitRename() {
    requireMainActor();
    dependencies_.panel.commitItemRename();
}

void MenuBarSearchContentModel::discardRename() {
    requireMainActor();
    dependencies_.panel.endItemRename();
}

std::optional<Point> MenuBarSearchContentModel::revealedItemCentre(WindowServer& windowServer, Screens& screens,
                                                                   const MenuBarItem& item) {
    // The live frame comes first because the item may have moved since its bounds were cached.
    const Rect frame = Bridging(windowServer).cgsGetScreenRectForWindow(item.windowID).value_or(item.bounds);
    // An empty frame still has a midpoint, so it must be turned away before the centre is worked
    // out.
    if (frame.isEmpty()) return std::nullopt;
    const Point centre{frame.midX(), frame.midY()};
    // A frame at (1400, 0), 24 wide and 24 high, has its centre at (1412, 12), which a display of
    // 1440 by 900 at the origin contains. One parked at x -5000 lies on no such display and gives
    // none, so the pointer stays where it is.
    for (const Screen& screen : screens.screens()) {
        if (windowServer.displayBounds(screen.displayID).contains(centre)) return centre;
    }
    return std::nullopt;
}

}  // namespace vell
