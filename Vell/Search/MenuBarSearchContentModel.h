#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/ImageCache/CapturedImage.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Search/MenuBarSearchModel.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace vell {

class Host;
class SearchPanel;
class Screens;
class SearchPanelHost;
class WindowServer;
class Workspace;

// What the search panel's content shows and does, without drawing it: the list of the managed items by section,
// headers first ("SearchSectionOrder", each section whose include setting is on and which is not disabled, its
// items from last to first without the control items), or only the items matching the query, best first; the
// selection as the list changes under it; the bottom bar's buttons for the selected item; and the choice of an
// item, which closes the panel, activates the item on the panel's display and may bring the pointer to it. It
// follows the query, the item cache and the list's settings from its making until `endFollowing`. Main thread only.
class MenuBarSearchContentModel {
public:
    using ItemID = MenuBarSearchItemID;
    using ListItem = MenuBarSearchModel::ListItem;

    // How long a choice waits for the panel to go before activating the item.
    static constexpr Duration kPanelDisappearance = std::chrono::milliseconds(200);

    struct Dependencies {
        SearchPanel& panel;
        SearchPanelHost& host;
        WindowServer& windowServer;
        // Whose running applications name the items.
        Workspace& workspace;
        Screens& screens;
        // The machine, whose appearance the pictures' backdrop follows.
        Host& system;
        // The display the panel opened on, where items are activated.
        DisplayID displayID = 0;
    };
    // What draws the rows, made when the list shows them; without them the rows have no content.
    struct RowViews {
        std::function<QWidget*(MenuBarSectionName)> header;
        std::function<QWidget*(const MenuBarItem&)> item;
    };
    // The pictures of one row: the application icon (else the drawn placeholder) and the captured picture beside
    // the name, left out while application icons are asked for and the item has one.
    struct RowImages {
        ImageRef icon;
        std::optional<CapturedImage> captured;
    };

    // Builds the list and selects its first item row at once. What it is given must outlive it.
    MenuBarSearchContentModel(Dependencies dependencies, RowViews rowViews);
    MenuBarSearchContentModel(const MenuBarSearchContentModel&) = delete;
    MenuBarSearchContentModel& operator=(const MenuBarSearchContentModel&) = delete;

    MenuBarSearchModel& model() const;
    Workspace& workspace() const { return dependencies_.workspace; }
    Host& system() const { return dependencies_.system; }
    // While no item is managed, whatever the query.
    bool isLoading() const;

    void updateDisplayedItems();
    // The first item row, or none without one.
    void selectFirstItem();
    void endFollowing() { observers_.cancelAll(); }

    // The item the selection names; none for a header, without a selection or when the item has gone. The bottom
    // bar shows its item buttons only for one.
    std::optional<MenuBarItem> selectedItem() const;
    bool isRenaming() const;
    // The row of the item edits its name: same tag, and the window being renamed is set and is the item's.
    bool isInRenameMode(const MenuBarItem& item) const;
    // "Click Item" while the item's window is on a display, else "Show Item".
    std::string_view showItemTitle(const MenuBarItem& item) const;
    RowImages rowImages(const MenuBarItem& item) const;

    // The action of an item's row and of the show button: nothing for the row being renamed; else the panel
    // closes, and once it has gone (0.2 s at most) the item is activated, then the pointer may move to it.
    void performItemAction(const MenuBarItem& item);
    // The settings button: the panel closes, then the settings window opens.
    void openSettings();
    void beginRename();
    void commitRename();
    // Ends the rename without storing it.
    void discardRename();

    // The centre of the item's window now (its cached bounds when the window server cannot tell) when it lies on
    // a display; none for an empty frame or one off every display.
    static std::optional<Point> revealedItemCentre(WindowServer& windowServer, Screens& screens,
                                                   const MenuBarItem& item);

private:
    // The list without a query: every row by section, and the item rows' indices with their display names as the
    // matcher compares them, decoded and folded once. Kept until the items, the list's settings or the display
    // names change, so that a keystroke only searches them.
    struct SectionEntries {
        std::vector<ListItem> rows;
        std::vector<std::size_t> itemRowIndices;
        std::vector<FuzzyText> itemTitles;  // by item row, as `itemRowIndices`
        std::uint64_t nameGeneration = 0;   // the display-name cache's when they were read
    };

    const SectionEntries& sectionEntries();
    SectionEntries builtSectionEntries();
    std::vector<ListItem> matchingRows(const SectionEntries& entries) const;
    ListItem headerRow(MenuBarSectionName section) const;
    ListItem itemRow(const MenuBarItem& item);
    bool isDisplayed(const ItemID& id) const;
    void followChanges();
    // Empties the names and hands the name cache the items of the item cache the list may show.
    void renewNames();

    Dependencies dependencies_;
    RowViews rowViews_;
    std::optional<SectionEntries> sectionEntries_;
    SubscriptionSet observers_;
    // The rows outlive the content in the search model until the next show rebuilds them, which may come before
    // the content's deferred deletion, so the content cannot clear them as it goes: theirs do nothing then.
    const Lifetime lifetime_;
};

}  // namespace vell
