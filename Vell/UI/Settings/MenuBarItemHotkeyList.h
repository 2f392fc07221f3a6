#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Settings/MenuBarItemHotkeyRows.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QToolButton;

namespace vell {

class EventSystem;
class Keyboard;
class ItemCacheSource;
class MenuBarItemImageCache;
class SystemSound;
class UserDefaults;
class Workspace;

// The per-item hotkey list of the Hotkeys pane ("itemHotkeyList"): collapsed at first under "Open menu bar items",
// expanded it shows one row per item (its picture at its size in points, else a dashed question mark 18 points
// high; its name, secondary without a live item; its owner; a recorder) or "No menu bar items available". The rows
// are built afresh when the list opens or closes, the item cache changes or the item hotkeys change. While it is
// open the image cache keeps the items' pictures live for it, and opening it asks for one capture of every section;
// its end, or closing it, lets the pictures rest. Main thread only; everything it is given outlives it.
class MenuBarItemHotkeyList final : public QWidget {
public:
    struct Dependencies {
        const Observable<std::map<std::string, std::shared_ptr<Hotkey>>>& itemHotkeys;
        const ItemCacheSource& itemCache;
        // Whose running applications name the items.
        Workspace& workspace;
        MenuBarItemImageCache& imageCache;
        UserDefaults& defaults;
        EventSystem& events;
        Keyboard& keyboard;
        SystemSound& sound;
    };

    explicit MenuBarItemHotkeyList(const Dependencies& dependencies, QWidget* parent = nullptr);
    ~MenuBarItemHotkeyList() override;

    bool isExpanded() const { return isExpanded_; }
    void setExpanded(bool expanded);
    const std::vector<MenuBarItemHotkeyRow>& rows() const { return rows_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildRows();
    void showRows();
    void showPictures();
    void stopLivePictures();

    Dependencies dependencies_;
    bool isExpanded_ = false;
    std::vector<MenuBarItemHotkeyRow> rows_;
    QToolButton* disclosure_;
    QWidget* content_;
    // The picture cell of each live row, by its item.
    std::vector<std::pair<MenuBarItemTag, QLabel*>> pictures_;
    TaskHandle<void> forcedCapture_;
    // A row's own recorder may be what changed the item hotkeys.
    ViewUpdateAfterHandling rowsUpdate_{*this, [this] { rebuildRows(); }};
    SubscriptionSet changes_;
};

}  // namespace vell
